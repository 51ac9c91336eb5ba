#pragma once

#include "EditList.h"
#include "Ffmpeg.h"
#include "Frame.h"

#include <map>
#include <memory>
#include <optional>

namespace tillowen::movie {

class Media;
class MediaDecoder;
class Track;

// Pictures of a video track at movie times, as BGRA frames. Keeps one decoder per media open.
//
// Threads: one thread at a time.
class FrameReader {
public:
    FrameReader();
    ~FrameReader();
    std::optional<Frame> frameAt(const Track& track, TimeValue t);
    // The decoded picture (any pixel format) shown at t, or null.
    const AVFrame* pictureAt(const Track& track, TimeValue t);
    static void toBgra(const AVFrame* picture, Frame& out, ff::SwsPtr& scaler);

private:
    std::map<const Media*, std::pair<std::shared_ptr<const Media>, std::unique_ptr<MediaDecoder>>> decoders_;
    ff::SwsPtr scaler_;
};

} // namespace tillowen::movie
