#pragma once
// Inside the framework only: every dialog of the program as it is shown, ours and Qt's
// (messages, file dialogs) alike.
// - A floating window (the main window) stays above the windows the window manager stacks; a
//   dialog shown while one is on screen is made transient for it, so that the window manager keeps
//   the dialog in front of it.
// - A file dialog opens wide enough for its size, type and date columns, which follow their
//   contents.
// On the GUI thread.

namespace platform::DialogWatch {

// Starts watching the windows being shown; once, after the QApplication exists.
void Install();

} // namespace platform::DialogWatch
