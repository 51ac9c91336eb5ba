#pragma once

#include <cstdint>
#include <vector>

namespace tillowen::movie {

// A picture handed to the library: 32-bit pixels, bytes B, G, R, A in memory (alpha ignored),
// rows `stride` bytes apart. This is the layout of a QImage::Format_RGB32 and of a 32-bit X11 grab.
struct FrameView {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// A decoded picture owned by the caller, in the same layout as FrameView (rows may be padded:
// stride >= width * 4).
struct Frame {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> pixels;

    FrameView view() const { return {pixels.data(), width, height, stride}; }
};

} // namespace tillowen::movie
