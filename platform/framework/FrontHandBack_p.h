#pragma once
// Inside the framework only: the keyboard handed to another program's window stays there while
// the window manager settles. GUI thread.

#include <cstdint>

namespace platform::FrontHandBack {

// The program has asked the window manager to bring `window` (another program's) to the front.
// Some window managers then give the keyboard to a window of the program that maps a moment
// later, or to no window when the program's window that held it goes: for a short while (a fixed
// time from the call), each time the keyboard lands there, the window is asked forward again.
// The watch ends as soon as the user acts: another desktop is chosen, `window` is minimised or
// hidden, another program comes forward, or a click lands in the program. A moment with no window
// active is the manager carrying out what the user asked, unless the keyboard lands in the
// program meanwhile.
void Watch(std::uint64_t window);
// The program brings one of its own windows forward on purpose: the watch ends.
void Stop();
// Whether the watch runs: an activation of the program now may be the window manager's doing.
bool Running();
// A window of ours that the manager offered the keyboard was not chosen by the user: while the
// watch runs, the window handed the keyboard is asked forward again.
void NotChosen();
// Whether the watch runs and the manager has settled: the keyboard has rested with the window for
// a moment and no window of the program has come up since, so a window of ours offered the
// keyboard now was chosen by the user.
bool Rested();

} // namespace platform::FrontHandBack
