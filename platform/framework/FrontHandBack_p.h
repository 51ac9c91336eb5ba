#pragma once
// Inside the framework only: the keyboard handed to another program's window stays there while
// the window manager settles. GUI thread.

#include <cstdint>

namespace platform::FrontHandBack {

// The program has asked the window manager to bring `window` (another program's) to the front.
// Some window managers then give the keyboard to a window of the program that maps a moment
// later, or to no window when the program's window that held it goes: for a short while, each
// time the keyboard lands there, the window is asked forward again. The watch ends early when
// the user clicks into the program or another program comes forward.
void Watch(std::uint64_t window);
// The program brings one of its own windows forward on purpose: the watch ends.
void Stop();
// A window of the program was mapped without taking the keyboard: the watch, when running,
// lasts the settling time from now.
void WindowMapped();

} // namespace platform::FrontHandBack
