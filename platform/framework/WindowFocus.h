#pragma once
// The keyboard focus inside a window. GUI thread.

#include "platform/framework/Window.h"

namespace platform {

// Takes the keyboard focus away from every control of the window: no text field keeps the
// insertion point. The window itself stays active.
void ClearControlFocus(Window& window);

} // namespace platform
