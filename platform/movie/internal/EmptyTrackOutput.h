#pragma once

#include "TrackOutput.h"

namespace tillowen::movie {

// A track with a description and no samples: a recording stopped before its first picture.
class EmptyTrackOutput : public TrackOutput {
public:
    EmptyTrackOutput(const AVCodecParameters* parameters, AVRational timeBase);
    const AVCodecParameters* parameters() const override { return params_.get(); }
    AVRational timeBase() const override { return timeBase_; }
    std::int64_t peekDts() override { return kDone; }
    bool next(AVPacket*) override { return false; }

private:
    ff::ParametersPtr params_;
    AVRational timeBase_;
};

} // namespace tillowen::movie
