#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tillowen::movie {

// Baseline JPEG pictures, 4:2:0 and full range (JFIF), compressed straight from 32-bit B, G, R, X
// rows: colour conversion, subsampling, transform and entropy coding in one pass over the rows,
// without an intermediate picture. The quantiser q (1 finest to 31) scales one table shared by all
// three components, the MPEG intra matrix times q / 8 with a DC step of 8, as the FFmpeg Motion
// JPEG encoder does at that quantiser (with AC steps a little wider, see table()), so a movie keeps
// its size and quality whichever of the two made its frames. Huffman tables are made for the first
// picture and every kTableRefresh-th after it, and used for those between.
//
// A picture handed in with the one compressed before it is compressed from the blocks that
// changed: the 16 x 16 pixel blocks it shares with that picture keep their transformed values, and
// a picture equal to it (between two table refreshes) keeps its bytes. The bytes are the same as
// for the picture alone.
//
// Threads: one thread at a time.
class JpegCompressor {
public:
    static constexpr int kTableRefresh = 64;

    // Pictures of width x height pixels (the rows handed in may be longer and more numerous: the
    // top-left part is compressed).
    JpegCompressor(int width, int height, int quantiser);
    ~JpegCompressor();
    JpegCompressor(const JpegCompressor&) = delete;
    JpegCompressor& operator=(const JpegCompressor&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int quantiser() const { return quantiser_; }

    // The quantisation table for quantiser q (clamped to 1..31), in natural (row by row) order.
    static std::array<unsigned, 64> table(int quantiser);

    // Compresses the picture at `rows` (at least width x height pixels, rows `stride` bytes apart).
    // `previous`, when not nil, is the picture of the last call as it was then (rows
    // `previousStride` bytes apart). The result stays valid until the next call. Throws MovieError
    // when the library fails.
    std::span<const std::uint8_t> compress(const std::uint8_t* rows, int stride,
                                           const std::uint8_t* previous = nullptr, int previousStride = 0);

private:
    struct State;
    std::unique_ptr<State> state_;
    int width_;
    int height_;
    int quantiser_;
    std::int64_t pictures_ = 0;
    std::size_t size_ = 0; // of the last picture's bytes
};

} // namespace tillowen::movie
