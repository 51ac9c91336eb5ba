#pragma once

#include "Ffmpeg.h"

namespace tillowen::movie {

// The codec parameters of one media (codec id, size or sound format, extradata), as FFmpeg keeps
// them; what a QuickTime sample description holds.
class CodecDescription {
public:
    explicit CodecDescription(const AVCodecParameters* from);
    const AVCodecParameters* parameters() const { return params_.get(); }
    // Two descriptions whose samples can share one output track without re-encoding.
    bool compatibleWith(const CodecDescription& other) const;

private:
    ff::ParametersPtr params_;
};

} // namespace tillowen::movie
