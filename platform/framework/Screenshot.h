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
// A new frame picture of frameWidth x frameHeight holding the rectangle (scaled when the sizes
// differ), its pixels lent from the screen grabber's pool of frame buffers: unscaled, the grab
// lands in them with no copy. Appended to a video track, they are handed over without a copy:
// nothing more is drawn into the picture after that. Nil without an X display or for an empty
// size.
PicturePtr ScreenshotFrame(int x, int y, int width, int height, int frameWidth, int frameHeight);

} // namespace platform
