#pragma once
// Window extensions for a see-through window drawn over the desktop: its shape comes from a
// picture's mask, so that only the picture's opaque pixels are part of the window and everything
// else shows the windows beneath, with no compositor needed. Used by the camera frame.
//
// Threads: the GUI thread, like every window call.

#include "platform/framework/Picture.h"
#include "platform/framework/Window.h"

namespace platform {

// The window casts no shadow.
void SetHasNoShadowMBS(Window& window, bool noShadow);

// Makes the window see-through outside the picture given to SetShapePicture: no frame, above
// the windows of every program, passing the window manager by (any position, negative ones
// included, is kept as given), never taking the keyboard focus. Returns 0 when the display
// cannot shape windows (no X display, or no SHAPE extension); the window is then left as it was.
int MakeTransparentMBS(Window& window);

// The picture the window shows at its top-left corner. Where the picture's mask is clear (grey
// level 128 or lighter) the window is not there at all: not drawn and not hit by the pointer. A
// picture without a mask makes the whole of it the window's shape.
void SetShapePicture(Window& window, const PicturePtr& picture);

// Shows the window where it is, above the others, without activating it: the program does not
// come to the front and the window that has the focus keeps it.
void ShowWithoutActivating(Window& window);

// Returns once the display has carried out every window request made so far (moves, sizes,
// shapes), so that a screen grab made afterwards, on any connection, sees the windows where
// they now are.
void SyncWithDisplay();

} // namespace platform
