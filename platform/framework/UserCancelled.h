#pragma once

namespace platform {

// Whether the user asks to stop a long task: Escape, or Command-period (Ctrl-period here), held
// down while the program is in front. Polls the keyboard, so it works inside a loop that handles
// no events.
//
// Threads: the event loop's thread.
bool UserCancelled();

} // namespace platform
