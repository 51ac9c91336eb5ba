#pragma once
// The remaining-time text at the right of the progress windows.

#include <cstdint>
#include <string>

namespace RemainingTime {

// The text for a task that is `fraction` done (0 < fraction <= 1) after `elapsedTicks` ticks
// (1/60 s): "About 1 hr 5 m", "About 12 m", "< 1 m" or "About 20 s". The remaining time is the
// elapsed time scaled by what is left over what is done.
std::string Text(double fraction, std::int64_t elapsedTicks);
// The same from the remaining seconds.
std::string TextForSeconds(double remaining);

} // namespace RemainingTime
