#pragma once
// Writable 32-bit pixels, bytes B, G, R, X in memory, rows `stride` bytes apart, lent out by the
// screen grabber's frame pool (see ScreenGrabber::ScreenshotRectPooled).

#include <cstdint>

namespace platform::x11 {

struct FrameBuffer {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

} // namespace platform::x11
