#pragma once
// Inside the framework only: every dialog of the program as it is shown, ours and Qt's
// (messages, file dialogs) alike.
// - A dialog is made transient for the window it was opened from (the window of ours that has the
//   keyboard, or had it last), so that the window manager keeps it over that window; closed while
//   it has the keyboard, it gives the keyboard back to that window.
// - A floating window (the main window) stays above the windows the window manager stacks; a
//   dialog shown while one is on screen stands above it too: tied to it (directly or through its
//   opener), or else kept above the windows stacked as usual.
// - A file dialog opens wide enough for its size, type and date columns, which follow their
//   contents.
// On the GUI thread.

namespace platform::DialogWatch {

// A dialog whose top-level widget has this property true was made transient for its opener by the
// program itself (a modal window): it stays tied to that window.
inline constexpr const char* kOpenerGiven = "tillowenOpenerGiven";

// Starts watching the windows being shown; once, after the QApplication exists.
void Install();

} // namespace platform::DialogWatch
