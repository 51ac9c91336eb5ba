#pragma once

#include "movie/Frame.h"

#include <chrono>
#include <cstdint>
#include <sys/resource.h>
#include <vector>

namespace tillowen::movie::bench {

// A black picture of that size, rows packed.
inline Frame blankPicture(int width, int height) {
    Frame f;
    f.width = width;
    f.height = height;
    f.stride = width * 4;
    f.pixels.resize(static_cast<std::size_t>(f.stride) * height);
    return f;
}

// Pictures that look like a desktop: flat panels, gradients and lines of "text", each a little
// different so that no two frames compress alike.
inline std::vector<Frame> desktopPictures(int width, int height, int count) {
    std::vector<Frame> out;
    std::uint32_t seed = 7;
    for (int n = 0; n < count; ++n) {
        Frame f = blankPicture(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = &f.pixels[static_cast<std::size_t>(y) * f.stride + x * 4];
                const bool panel = x > width / 4 && y > 40;
                std::uint8_t v = panel ? 236 : static_cast<std::uint8_t>(60 + (x + y + n * 4) % 120);
                if (panel && (y / 14) % 2 == 0 && ((x + n * 3) / 7) % 5 != 0) {
                    seed = seed * 1103515245u + 12345u;
                    v = (seed >> 16) % 3 == 0 ? 20 : 236; // text
                }
                p[0] = v;
                p[1] = static_cast<std::uint8_t>(panel ? v : v / 2);
                p[2] = static_cast<std::uint8_t>(panel ? v : 200);
                p[3] = 255;
            }
        }
        out.push_back(std::move(f));
    }
    return out;
}

// One picture of a screen recording of someone reading: a still desktop whose document panel
// scrolls by two rows a picture and whose pointer moves, as picture number `n`.
inline Frame scrollingDesktop(int width, int height, int n) {
    Frame f = blankPicture(width, height);
    const int pointerX = (n * 7) % std::max(1, width - 16);
    const int pointerY = (n * 3) % std::max(1, height - 16);
    for (int y = 0; y < height; ++y) {
        const int row = y + 2 * n; // the document's row shown here
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &f.pixels[static_cast<std::size_t>(y) * f.stride + x * 4];
            const bool panel = x > width / 4 && y > 40;
            std::uint8_t v = panel ? 236 : static_cast<std::uint8_t>(60 + (x + y) % 120);
            if (panel && (row / 14) % 2 == 0 && (x / 7) % 5 != 0) {
                std::uint32_t h = static_cast<std::uint32_t>(row) * 2654435761u ^
                                  static_cast<std::uint32_t>(x / 2) * 40503u;
                h ^= h >> 13;
                v = (h * 1103515245u >> 16) % 3 == 0 ? 20 : 236; // text
            }
            if (x >= pointerX && x < pointerX + 12 && y >= pointerY && y < pointerY + 16 &&
                x - pointerX <= y - pointerY) {
                v = 0; // the pointer
            }
            p[0] = v;
            p[1] = static_cast<std::uint8_t>(panel ? v : v / 2);
            p[2] = static_cast<std::uint8_t>(panel ? v : 200);
            p[3] = 255;
        }
    }
    return f;
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline long maxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace tillowen::movie::bench
