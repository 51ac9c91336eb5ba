/*
 * The program's number conversions: ToInteger clamps a double into the 32-bit range, Val parses a
 * leading decimal number with from_chars, and Str writes whole doubles through the integer
 * overload and all others in the shortest form.
 */
#include "platform/framework/Conversions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace platform {

std::int32_t ToInteger(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // The bounds are compared as doubles, where 2147483647 is exact, so 3e9 or +inf returns the
    // maximum instead of overflowing the cast.
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

double Val(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    std::string_view rest = text.substr(i);
    if (!rest.empty() && rest.front() == '+') {
        rest.remove_prefix(1);
    }
    // Only decimal numbers count: "inf", "nan" and hexadecimal forms read as 0.
    std::size_t first = (!rest.empty() && rest.front() == '-') ? 1 : 0;
    // After an optional minus sign, a digit or point must follow: "-x" or empty text gives 0
    // before from_chars is tried.
    if (first >= rest.size() || !((rest[first] >= '0' && rest[first] <= '9') || rest[first] == '.')) {
        return 0.0;
    }
    double value = 0.0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value,
                                     std::chars_format::fixed | std::chars_format::scientific);
    if (ec != std::errc()) {
        // A number too large for a Double reads as infinity; anything else as 0.
        if (ec == std::errc::result_out_of_range && end != rest.data()) {
            // On overflow from_chars leaves value untouched, so the matched text is read again
            // with strtod: "1e999" gives infinity.
            return std::strtod(std::string(rest.substr(0, end - rest.data())).c_str(), nullptr);
        }
        return 0.0;
    }
    return value;
}

std::string Str(double value) {
    // -0.0 == 0 is true, so signbit tells it apart; the integer path would print "0".
    if (value == 0 && std::signbit(value)) {
        return "-0"; // reads back as -0, which is not 0 to every reader (a frame rate)
    }
    // The 1e15 bound keeps the int64 cast exact: 30.0 gives "30".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return Str(static_cast<std::int64_t>(value));
    }
    char buf[64];
    // Without a format, to_chars writes the shortest text that reads back exactly, such as
    // "29.97".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) {
        return "0";
    }
    return std::string(buf, end);
}

std::string Str(std::int64_t value) {
    return std::to_string(value);
}

} // namespace platform
