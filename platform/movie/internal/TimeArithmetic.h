#pragma once
// Time conversions between scales. Products of two times overflow 64 bits for long movies at fine
// scales, so they are taken in 128 bits.

#include <cstdint>

namespace tillowen::movie {

// a * b / c rounded to the nearest, halves away from zero; 0 when c is 0.
inline std::int64_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0) {
        return 0;
    }
    const __int128 p = static_cast<__int128>(a) * b;
    const __int128 half = c / 2;
    return static_cast<std::int64_t>(p >= 0 ? (p + half) / c : (p - half) / c);
}

// a * b / c rounded towards zero (the last unit that has begun); 0 when c is 0.
inline std::int64_t mulDivTruncated(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0) {
        return 0;
    }
    return static_cast<std::int64_t>(static_cast<__int128>(a) * b / c);
}

// True when a / b == c / d, compared without division.
inline bool sameRatio(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    return static_cast<__int128>(a) * d == static_cast<__int128>(c) * b;
}

} // namespace tillowen::movie
