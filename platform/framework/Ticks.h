#pragma once
// The system clock in ticks of 1/60 s, and in microseconds, from the monotonic clock (time
// since the machine started).

#include <cstdint>

namespace platform {

std::int64_t Ticks();
double Microseconds();

} // namespace platform
