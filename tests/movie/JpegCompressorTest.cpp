// A picture compressed beside the one before it gives the bytes it gives alone: the blocks kept
// from the last picture, the colours converted only where it changed and a picture kept whole
// change nothing in the file, across a refresh of the tables, at sizes that end inside a block.
#include "platform/movie/internal/JpegCompressor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using tillowen::movie::JpegCompressor;

namespace {

struct Picture {
    int width;
    int height;
    int stride; // bytes, at least width * 4
    std::vector<std::uint8_t> pixels;
};

// Pixels that cost the transform something everywhere: noise over a gradient.
void paint(Picture& p, int left, int top, int w, int h, std::mt19937& random) {
    for (int y = std::max(top, 0); y < std::min(top + h, p.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(left + w, p.width); ++x) {
            std::uint8_t* px = p.pixels.data() + static_cast<std::ptrdiff_t>(y) * p.stride + x * 4;
            for (int c = 0; c < 3; ++c) {
                px[c] =
                    static_cast<std::uint8_t>((x * (c + 1) + y * 3 + static_cast<int>(random() % 48)) & 255);
            }
            px[3] = static_cast<std::uint8_t>(random()); // the fourth byte is never read
        }
    }
}

TEST(JpegCompressor, PicturesBesideTheLastGiveTheBytesTheyGiveAlone) {
    struct Case {
        const char* name;
        int width;
        int height;
        int padding; // bytes after each row
    };
    const Case cases[] = {
        {"whole blocks", 64, 48, 0},
        {"odd size, rows longer", 100, 37, 12},
        {"smaller than a block", 13, 9, 0},
        {"several runs in a row", 232, 70, 4},
    };
    for (const Case& c : cases) {
        std::mt19937 random(7);
        Picture p{c.width, c.height, c.width * 4 + c.padding, {}};
        p.pixels.assign(static_cast<std::size_t>(p.stride) * static_cast<std::size_t>(p.height), 0);
        paint(p, 0, 0, p.width, p.height, random);
        JpegCompressor alone(c.width, c.height, 9);
        JpegCompressor beside(c.width, c.height, 9);
        std::vector<std::uint8_t> last;
        // Past a refresh of the tables (the 65th picture, which changes the corner; the one after
        // it does not), with pictures unchanged on both sides.
        for (int n = 0; n < JpegCompressor::kTableRefresh + 6; ++n) {
            Picture before = p;
            switch ((n + 4) % 6) {
            case 0: // unchanged
                break;
            case 1: // one pixel
                paint(p, static_cast<int>(random() % static_cast<unsigned>(c.width)),
                      static_cast<int>(random() % static_cast<unsigned>(c.height)), 1, 1, random);
                break;
            case 2: // the bottom-right corner, where the blocks are cut short
                paint(p, c.width - 3, c.height - 2, 3, 2, random);
                break;
            case 3: // two small areas apart in the same rows
                paint(p, 0, 5, 5, 3, random);
                paint(p, c.width - 20, 5, 9, 3, random);
                break;
            case 4: // a wide band
                paint(p, 0, c.height / 3, c.width, 7, random);
                break;
            case 5: // everything
                paint(p, 0, 0, c.width, c.height, random);
                break;
            }
            const auto a = alone.compress(p.pixels.data(), p.stride);
            const std::vector<std::uint8_t> expected(a.begin(), a.end());
            const auto b =
                n == 0 ? beside.compress(p.pixels.data(), p.stride)
                       : beside.compress(p.pixels.data(), p.stride, before.pixels.data(), before.stride);
            ASSERT_EQ(std::vector<std::uint8_t>(b.begin(), b.end()), expected) << c.name << ", picture " << n;
            ASSERT_GT(expected.size(), 100u) << c.name;
        }
        // A picture with none before it is compressed whole again.
        paint(p, 0, 0, 4, 4, random);
        const auto a = alone.compress(p.pixels.data(), p.stride);
        const auto b = beside.compress(p.pixels.data(), p.stride);
        EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.end()),
                  std::vector<std::uint8_t>(a.begin(), a.end()))
            << c.name;
    }
}

} // namespace
