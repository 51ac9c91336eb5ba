#pragma once

#include "Ffmpeg.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tillowen::movie {

class Media;

// Decodes a sound media into interleaved signed 16-bit samples at its own rate, for any stretch;
// stretches read in order decode in order.
//
// Threads: one thread at a time.
class SoundReader {
public:
    SoundReader(std::shared_ptr<const Media> media, int channels);
    ~SoundReader();
    int sampleRate() const { return rate_; }
    // Appends frames [start, start + count) (in frames of media time) to `out`; silence where the
    // media has none.
    void read(std::int64_t start, std::int64_t count, std::vector<std::int16_t>& out);

private:
    void seek(std::int64_t frame);
    bool decodeMore();

    std::shared_ptr<const Media> media_;
    int channels_;
    int rate_;
    ff::CodecPtr codec_;
    ff::SwrPtr swr_;
    ff::FramePtr frame_;
    ff::PacketPtr packet_;
    std::int64_t nextSample_ = 0;
    bool ended_ = false;
    std::int64_t bufferStart_ = 0; // frame position of buffer_[0]
    std::vector<std::int16_t> buffer_;
    bool positioned_ = false;
};

} // namespace tillowen::movie
