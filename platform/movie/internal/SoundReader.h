#pragma once

#include "Ffmpeg.h"
#include "PcmForm.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tillowen::movie {

class Media;

// Decodes a sound media into interleaved samples of the form's format and layout at its own
// rate, for any stretch; stretches read in order decode in order.
//
// Threads: one thread at a time.
class SoundReader {
public:
    SoundReader(std::shared_ptr<const Media> media, const PcmForm& form);
    ~SoundReader();
    int sampleRate() const { return rate_; }
    // Appends frames [start, start + count) (in frames of media time) to `out`, as bytes of the
    // form's samples; silence where the media has none.
    void read(std::int64_t start, std::int64_t count, std::vector<std::uint8_t>& out);

private:
    void seek(std::int64_t frame);
    bool decodeMore();

    std::shared_ptr<const Media> media_;
    PcmForm form_;
    std::int64_t frameBytes_;
    int rate_;
    ff::CodecPtr codec_;
    ff::SwrPtr swr_;
    ff::FramePtr frame_;
    ff::PacketPtr packet_;
    std::int64_t nextSample_ = 0;
    bool ended_ = false;
    std::int64_t bufferStart_ = 0; // frame position of buffer_[0]
    std::vector<std::uint8_t> buffer_;
    bool positioned_ = false;
};

} // namespace tillowen::movie
