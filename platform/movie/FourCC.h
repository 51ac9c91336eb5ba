#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tillowen::movie {

// A four-character code such as 'vide' or 'mjpa', first character in the most significant byte.
struct FourCC {
    std::uint32_t code = 0;

    constexpr FourCC() = default;
    constexpr explicit FourCC(std::uint32_t value) : code(value) {}
    // Takes the first four characters, padding with spaces ("png" is 'png ').
    constexpr FourCC(std::string_view text) {
        for (int i = 0; i < 4; ++i) {
            const char c = i < static_cast<int>(text.size()) ? text[i] : ' ';
            code = (code << 8) | static_cast<unsigned char>(c);
        }
    }
    constexpr FourCC(const char* text) : FourCC(std::string_view(text)) {}

    std::string text() const {
        std::string s(4, ' ');
        for (int i = 0; i < 4; ++i) {
            s[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xff);
        }
        return s;
    }
    constexpr bool operator==(const FourCC&) const = default;
};

inline constexpr FourCC kVideoMedia{"vide"};
inline constexpr FourCC kSoundMedia{"soun"};

} // namespace tillowen::movie
