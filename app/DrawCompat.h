#pragma once

#include "platform/Framework.h"

namespace DrawCompat {

// The outline of the rectangle whose top-left pixel is (x, y) and bottom-right pixel
// (x + width, y + height), both ends included.
inline void drawrect2(platform::Graphics& g, int x, int y, int width, int height) {
    g.DrawRect(x, y, width + 1, height + 1);
}

} // namespace DrawCompat
