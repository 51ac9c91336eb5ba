#pragma once

#include "EditList.h"

#include <cstdint>
#include <vector>

namespace tillowen::movie {

class Track;

// The pictures a video track shows, in order: which sample, from when, for how long (movie time).
// Time covered by empty edits in the middle extends the picture before it.
struct PlannedFrame {
    int media = 0;
    std::uint32_t sample = 0;           // index in decoding order
    std::int64_t presentationIndex = 0; // index in the media's presentation order
    TimeValue start = 0;
    TimeValue duration = 0;
};

class FramePlan {
public:
    explicit FramePlan(const Track& track);
    const std::vector<PlannedFrame>& frames() const { return frames_; }
    // Every picture can be copied as it is: intra-only media of one compatible codec.
    bool copyable() const { return copyable_; }
    // The track shows one whole long-GOP media once at its own rate: copy in decoding order.
    bool wholeMedia() const { return wholeMedia_; }
    TimeValue wholeMediaOffset() const { return wholeMediaOffset_; }

private:
    std::vector<PlannedFrame> frames_;
    bool copyable_ = true;
    bool wholeMedia_ = false;
    TimeValue wholeMediaOffset_ = 0;
};

} // namespace tillowen::movie
