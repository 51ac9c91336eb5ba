#pragma once
// A read-only view of 32-bit pixels, byte order B, G, R, A in memory (what QImage::Format_RGB32
// and the movie library's frames hold on a little-endian machine). Does not own the pixels.

#include <cstdint>

namespace platform::x11 {

struct ImageView {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // bytes from one row to the next; at least width * 4

    bool empty() const { return data == nullptr || width <= 0 || height <= 0; }
    const std::uint8_t* row(int y) const { return data + static_cast<std::intptr_t>(y) * stride; }
};

} // namespace platform::x11
