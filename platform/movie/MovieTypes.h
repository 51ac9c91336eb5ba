#pragma once

#include "EditList.h"

#include <functional>
#include <string>

namespace tillowen::movie {

// The movie's display rectangle, in pixels.
struct MovieBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const MovieBox&) const = default;
};

// A stretch of movie time; the player's selection.
struct TimeRange {
    TimeValue start = 0;
    TimeValue length = 0;
    bool operator==(const TimeRange&) const = default;
};

// How Flatten writes. `format`: "mov" (QuickTime); "avi" or "matroska" with the same samples,
// leaving out tracks they cannot hold; "mp4" (H.264, AAC), "webm" (VP8, Vorbis), "gif" (animated,
// pictures only), "wav" (sound only), each encoded again; "png": a folder of one PNG per frame.
struct FlattenOptions {
    bool fastStart = false;
    std::string format = "mov";
    // For a QuickTime file: the compressor (a four-character code) that pictures it cannot hold
    // as they are (VP8, VP9) are encoded again with, at its best quality. When empty or not
    // installed, H.264 (Photo JPEG where there is no H.264 encoder).
    std::string compressor{};
    // Called on the caller's thread as samples go out, with the fraction written (0 to 1); a true
    // result abandons the writing (MovieError "Cancelled"), leaving the destination as it was.
    std::function<bool(double)> progress = nullptr;
};

} // namespace tillowen::movie
