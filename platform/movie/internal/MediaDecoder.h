#pragma once

#include "Ffmpeg.h"

#include <cstdint>
#include <memory>

namespace tillowen::movie {

class Media;

// Decodes the pictures of one video media, keeping the decoder open so that pictures asked for
// in order decode in order; a jump back or far ahead restarts at the sync sample before it.
//
// Threads: one thread at a time.
class MediaDecoder {
public:
    explicit MediaDecoder(std::shared_ptr<const Media> media);
    ~MediaDecoder();

    // The picture of the sample at `presentationIndex` (see Media::presentationOrder); owned by
    // the decoder and valid until the next call. Throws MovieError when it cannot be decoded.
    const AVFrame* picture(std::int64_t presentationIndex);

private:
    void restart(std::int64_t sampleIndex);
    bool sendNext();

    std::shared_ptr<const Media> media_;
    ff::CodecPtr codec_;
    ff::FramePtr frame_;
    ff::FramePtr scratch_;
    ff::PacketPtr packet_;
    std::int64_t nextSample_ = 0;
    std::int64_t lastPts_ = 0;
    bool haveFrame_ = false;
    bool draining_ = false;
};

} // namespace tillowen::movie
