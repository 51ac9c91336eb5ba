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

// How Flatten writes. `format` is the container: "mov" (QuickTime), or "mp4", "avi" or "matroska",
// which get the same samples and leave out the tracks they cannot hold (PCM sound in "mp4").
struct FlattenOptions {
    bool fastStart = false;
    std::string format = "mov";
    // Called on the caller's thread as samples go out, with the fraction written (0 to 1); a true
    // result abandons the writing (MovieError "Cancelled"), leaving the destination as it was.
    std::function<bool(double)> progress = nullptr;
};

} // namespace tillowen::movie
