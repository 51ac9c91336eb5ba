#pragma once

#include "Ffmpeg.h"

#include <cstdint>
#include <limits>

namespace tillowen::movie {

// One output stream of a file being written: its codec parameters and its packets in decoding
// order, with timestamps in timeBase().
class TrackOutput {
public:
    static constexpr std::int64_t kDone = std::numeric_limits<std::int64_t>::max();

    virtual ~TrackOutput() = default;
    virtual const AVCodecParameters* parameters() const = 0;
    virtual AVRational timeBase() const = 0;
    // The decoding time of the next packet, or kDone.
    virtual std::int64_t peekDts() = 0;
    // Fills the next packet; false when there is none.
    virtual bool next(AVPacket* packet) = 0;
};

} // namespace tillowen::movie
