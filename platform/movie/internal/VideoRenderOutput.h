#pragma once

#include "FrameEncoder.h"
#include "FramePlan.h"
#include "MediaDecoder.h"
#include "TrackOutput.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace tillowen::movie {

class Media;
class Track;

// A video track written by decoding every picture it shows and encoding it again: for cuts in
// long-GOP media, for tracks that mix codecs and for codecs the file cannot hold. Encodes with
// `codec` at `quality` (0 to 100); when no codec is given, H.264 when available, else Photo JPEG.
class VideoRenderOutput : public TrackOutput {
public:
    VideoRenderOutput(const Track& track, const FramePlan& plan, FourCC codec = FourCC(),
                      double quality = 90);
    ~VideoRenderOutput() override;
    const AVCodecParameters* parameters() const override { return params_.get(); }
    AVRational timeBase() const override { return timeBase_; }
    std::int64_t peekDts() override;
    bool next(AVPacket* packet) override;

private:
    void fill();

    std::vector<std::shared_ptr<Media>> medias_;
    std::vector<PlannedFrame> frames_;
    std::size_t nextFrame_ = 0;
    bool flushed_ = false;
    AVRational timeBase_{1, 600};
    std::unique_ptr<FrameEncoder> encoder_;
    ff::ParametersPtr params_;
    std::map<int, std::unique_ptr<MediaDecoder>> decoders_;
    std::map<std::int64_t, std::int64_t> durations_; // by pts
    std::deque<ff::PacketPtr> ready_;
};

} // namespace tillowen::movie
