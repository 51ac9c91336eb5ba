#pragma once
// Inside the framework only: a window that owns the whole keyboard while it is up. Its keys reach
// it whatever program is in front and whatever the window manager does with the focus; a key
// still held when it goes (Space held to accept) ends there and never reaches the window that
// comes next. One grab at a time, on the GUI thread.

class QWidget;

namespace platform::KeyboardGrab {

// Grabs the keyboard for the window as soon as the X server lets it (the window must be mapped,
// and another program may hold a grab for a moment): tries again for a while.
void Take(QWidget* window);
// Gives the keyboard back when the window holds it.
void Release(QWidget* window);
// The window that holds the keyboard now, or nil.
QWidget* Holder();

} // namespace platform::KeyboardGrab
