#pragma once
// Inside the framework only: the keyboard goes back to the window a closed window of ours was
// opened from, and stays there while the window manager settles. GUI thread.

class QWindow;

namespace platform::KeyboardReturn {

// A window of ours that had the keyboard has gone: `opener` (ours, on screen) asks for it. Some
// window managers, as they withdraw the window that went, hand the keyboard to another window of
// ours (the topmost, a floating one kept above the others) whatever was asked: for a short while
// (a fixed time from the call), each time the keyboard lands on a window of ours other than
// `opener`, or on none, `opener` is asked forward again. The watch ends as soon as the user or
// the program acts: a click in the program, a window of ours shown, another program or desktop
// brought forward, `opener` hidden, minimised or gone.
void To(QWindow& opener);
// Ends the watch, if one runs.
void Stop();

} // namespace platform::KeyboardReturn
