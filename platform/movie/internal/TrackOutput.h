#pragma once

#include "Ffmpeg.h"

#include <cstdint>
#include <limits>
#include <memory>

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

// A track's output with the shortest step that each of its pictures' start and length is a whole
// number of, in seconds ({0, 1} where there is none: sound, a track without pictures).
struct OutputTrack {
    std::unique_ptr<TrackOutput> output;
    AVRational frameStep{0, 1};
};

} // namespace tillowen::movie
