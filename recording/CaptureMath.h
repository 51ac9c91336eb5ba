#pragma once
// The arithmetic of the capture loop: frame timing, the camera's moves, and where the pointer
// picture and the date stamp go in a frame. Pure functions; positions in global pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/framework/Conversions.h"

namespace CaptureMath {

// Whole milliseconds from `microseconds` (on the clock the ticks of 1/60 s count) to the start of
// the next tick, at least 1: the capture loop does work at most once per tick, so its timer sleeps
// that long instead of waking every millisecond.
inline int MillisecondsToNextTick(double microseconds) {
    const double next = std::floor(microseconds * 60 / 1e6 + 1) * 1e6 / 60;
    return std::max(1, static_cast<int>(std::ceil((next - microseconds) / 1000)));
}

// A rate at which frames come at all: only +0 makes none (a recording at that rate ends with an
// empty video track). Rates that give no interval to wait (negative, -0 among them, NaN,
// infinite) make a frame on every pass: 1 / -0 is minus infinity.
inline bool RateMakesFrames(double fps) {
    return fps != 0 || std::signbit(fps);
}

// A frame is due unless a whole frame interval has not yet passed since the last one; with no
// interval to wait, it is always due.
inline bool FrameDue(double fps, std::int64_t ticksSinceLast) {
    return RateMakesFrames(fps) && !(1.0 / fps > static_cast<double>(ticksSinceLast) / 60.0);
}

// A size no larger than what the desktop shows (`limit`); sizes that fit stay as they are, and
// sizes of 0 or less too (they make no frames).
inline int FitToDesktop(int size, int limit) {
    return std::min(size, std::max(limit, 1));
}

// Keeps a rectangle of the given size on the desktop: the lower bounds first, then the upper,
// so a rectangle larger than the desktop ends at a negative coordinate.
inline void Clamp(int& a, int& b, int w, int h, int screenWidth, int screenHeight) {
    if (a < 0) {
        a = 0;
    }
    if (b < 0) {
        b = 0;
    }
    if (a + w >= screenWidth) {
        a = screenWidth - w;
    }
    if (b + h >= screenHeight) {
        b = screenHeight - h;
    }
}

// The rectangle centred on the pointer, before the clamp.
inline int CentredOn(int pointer, int size) {
    return platform::ToInteger(static_cast<double>(pointer) - static_cast<double>(size) / 2);
}

// "Smooth Pan": a quarter of the way to the target, at least one pixel, never past it.
inline int SmoothStep(int position, int target) {
    double d = static_cast<double>(target - position) / 4;
    if (d > 0 && d < 1) {
        d = 1;
    } else if (d < 0 && d > -1) {
        d = -1;
    }
    return platform::ToInteger(static_cast<double>(position) + d);
}

// "Auto Pan": with the pointer within 20 pixels of an edge (or beyond it), a quarter of the way
// to the line 40 pixels inside that edge. `edge` is the pointer's offset in the rectangle.
inline int AutoPanStep(int position, int edge, int size) {
    double d = 0;
    if (edge > size - 20) {
        d = static_cast<double>(edge - (size - 40)) / 4;
    } else if (edge < 20) {
        d = static_cast<double>(edge - 40) / 4;
    } else {
        return position;
    }
    return platform::ToInteger(static_cast<double>(position) + d);
}

// "Scroll": a tenth of the size per frame while the pointer is within 10 pixels of an edge.
inline int ScrollStep(int position, int edge, int size) {
    if (edge > size - 10) {
        return platform::ToInteger(static_cast<double>(position) + static_cast<double>(size) / 10);
    }
    if (edge < 10) {
        return platform::ToInteger(static_cast<double>(position) + static_cast<double>(size) / -10);
    }
    return position;
}

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// Where the pointer picture goes in a frame of frameW x frameH made from a grab of grabW x grabH:
// one pixel up and left of the pointer, moved by the cursor offset, scaled with the frame.
inline Rect PointerRect(int gx, int gy, double offsetX, double offsetY, int picW, int picH, int frameW,
                        int frameH, int grabW, int grabH) {
    double sx = static_cast<double>(frameW) / grabW, sy = static_cast<double>(frameH) / grabH;
    return {platform::ToInteger((static_cast<double>(gx - 1) + offsetX) * sx),
            platform::ToInteger((static_cast<double>(gy - 1) + offsetY) * sy),
            platform::ToInteger(static_cast<double>(picW) * sx),
            platform::ToInteger(static_cast<double>(picH) * sy)};
}

// The date stamp's black box in a frame of w x h, for a text sw wide and th high; the text goes
// at (w - 2 - sw, baseline h - 2).
inline Rect DateStampBox(int w, int h, int sw, int th) {
    return {w - 3 - sw, h - 2 - th, sw + 6, th + 4};
}

} // namespace CaptureMath
