/*
 * Turns a fraction done and elapsed ticks into remaining seconds, then into a text whose unit
 * depends on how many there are.
 */
#include "movies/RemainingTime.h"

#include <cmath>

#include "platform/framework/Conversions.h"

namespace RemainingTime {

namespace {

// Whole numbers from Doubles: halves go away from zero.
std::string Whole(double value) {
    return platform::Str(static_cast<std::int64_t>(value));
}

} // namespace

std::string TextForSeconds(double r) {
    // Exactly 3600 s falls to the next branch and reads "About 60 m".
    if (r > 3600) {
        const double hours = std::floor(r / 60 / 60);
        // Example: 3900 s gives hours 1 and minutes round(0.0833 * 60) = 5, so "About 1 hr 5 m".
        const double minutes = std::round((r / 60 / 60 - hours) * 60);
        return "About " + Whole(hours) + " hr " + Whole(minutes) + " m";
    }
    if (r >= 60) {
        return "About " + Whole(std::round(r / 60)) + " m";
    }
    // From 30 up to 60 s, no number is given.
    if (r >= 30) {
        return "< 1 m";
    }
    return "About " + Whole(std::round(r)) + " s";
}

std::string Text(double fraction, std::int64_t elapsedTicks) {
    const double elapsed = static_cast<double>(elapsedTicks) / 60.0;
    return TextForSeconds(elapsed * ((1 - fraction) / fraction));
}

} // namespace RemainingTime
