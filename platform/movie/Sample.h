#pragma once

#include <cstdint>

namespace tillowen::movie {

// One entry of a media's sample table: where its bytes are and when it plays, in media time.
struct Sample {
    std::int64_t position = 0; // byte offset in the media's data file
    std::int64_t dts = 0;      // decoding time
    std::int32_t size = 0;
    std::int32_t duration = 0;
    std::int32_t ctsOffset = 0; // presentation time minus decoding time
    bool sync = false;

    std::int64_t pts() const { return dts + ctsOffset; }
};

} // namespace tillowen::movie
