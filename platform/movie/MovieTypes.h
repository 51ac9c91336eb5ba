#pragma once

#include "EditList.h"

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

// How Flatten writes. `format` is the container; only "mov" (QuickTime) now, other writable
// formats come with the exporter.
struct FlattenOptions {
    bool fastStart = false;
    std::string format = "mov";
};

} // namespace tillowen::movie
