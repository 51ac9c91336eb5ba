/*
 * Both functions read steady_clock, so their values never go down and ignore changes to the wall
 * clock.
 */
#include "platform/framework/Ticks.h"

#include <chrono>

namespace platform {

std::int64_t Ticks() {
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Multiplying before dividing keeps precision: 1,000,000 µs gives 60 ticks.
    return us.count() * 60 / 1'000'000;
}

double Microseconds() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace platform
