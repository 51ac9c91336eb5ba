#pragma once
// The keyboard focus inside a window. GUI thread.

#include "platform/framework/Window.h"

namespace platform {

// Takes the keyboard focus away from every control of the window: no text field keeps the
// insertion point. The window itself stays active.
void ClearControlFocus(Window& window);

// Shows the window again without taking the keyboard focus from the window that has it (a
// window that comes back by itself, such as a preview, must not pull the program to the front).
// A window hidden a moment ago is shown once the window manager has withdrawn it, as Show does;
// Visible is true from the call on. Does nothing to a window that is shown or closed.
void ShowKeepingFocus(Window& window);

} // namespace platform
