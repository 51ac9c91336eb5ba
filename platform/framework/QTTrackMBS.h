#pragma once
// A track of a movie as the extension calls see it: its media type and its handle for the direct
// track calls.

#include <cstdint>
#include <memory>
#include <string>

namespace tillowen::movie {
class Track;
}

namespace platform {

class QTTrackMBS;
using QTTrackMBSPtr = std::shared_ptr<QTTrackMBS>;

// Threads: the event loop's thread.
class QTTrackMBS {
public:
    explicit QTTrackMBS(std::shared_ptr<tillowen::movie::Track> track);
    // The four-character media type: "vide", "soun", ...
    std::string MediaType() const;
    // The handle the direct track calls take.
    std::int32_t TrackHandle() const;

private:
    std::shared_ptr<tillowen::movie::Track> track_;
};

} // namespace platform
