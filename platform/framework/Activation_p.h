#pragma once
// Inside the framework only: when the program counts as brought forward. GUI thread.
//
// The user brings the program forward: a click in one of its windows, a window chosen in a task
// bar or with the window manager's keys. The window manager also moves the keyboard to a window
// of the program on its own: to a window that maps while the keyboard is handed back to another
// program, or to any window when the program in front is minimised or closed. Those do not
// count: a view (a window that takes no keyboard) never counts by its activation, a window the
// program has hidden does not (a busy manager hears of it late), a window the program mapped
// without the keyboard does not while the hand-back runs, and neither does a window the keyboard
// follows the pointer into, or that came under the resting pointer, nor a view offered the keyboard
// while the manager carries out a window of ours coming or going (the region window going as a
// recording starts with the keyboard in the program or in no window: nothing is handed back). A
// click in the program, which only the user makes, counts then; so does a window of ours that a
// task bar asks to activate (the program's own requests, sent the same way, do not), and a view
// offered the keyboard with the pointer elsewhere while the program the user worked in is still
// there to work in (the user chose the view). One act counts once.

#include <functional>

namespace platform::Activation {

// `activated` runs when the program counts as brought forward, `deactivated` when another program
// comes forward. Once, by the run time.
void Install(std::function<void()> activated, std::function<void()> deactivated);

} // namespace platform::Activation
