#pragma once
// Screenshots of the desktop (global pixels, without the pointer).

#include "platform/framework/Picture.h"

namespace platform {

// The whole desktop; nil without an X display.
PicturePtr ScreenshotMBS();
// The rectangle; parts outside the screens are black. Nil for an empty rectangle.
PicturePtr ScreenshotRectMBS(int x, int y, int width, int height);
// The rectangle drawn into the whole of `into`, scaled when the sizes differ. The per-frame road
// of a recording: no picture is made.
void ScreenshotRectInto(Picture& into, int x, int y, int width, int height);

} // namespace platform
