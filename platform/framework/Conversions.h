#pragma once
// The program's number conversions, one rule each, used everywhere.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Double to Integer: truncates toward zero and saturates at the 32-bit bounds; NaN gives 0.
std::int32_t ToInteger(double value);

// Text to number: the longest leading decimal number (sign, digits, point, exponent) after
// leading blanks; 0 when there is none.
double Val(std::string_view text);

// Number to text: decimal digits; whole Doubles without a decimal point ("30", and "-0" for -0),
// others in their shortest exact form ("29.97"); Val reads every finite Double back exactly.
std::string Str(double value);
std::string Str(std::int64_t value);
inline std::string Str(int value) {
    return Str(static_cast<std::int64_t>(value));
}

} // namespace platform
