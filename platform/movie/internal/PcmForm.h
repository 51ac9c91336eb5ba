#pragma once

#include "Ffmpeg.h"

#include <cstdint>

namespace tillowen::movie {

// The PCM a sound track is rendered to: interleaved samples of one format in one channel layout
// while rendering, and the codec they are written with.
class PcmForm {
public:
    // 16-bit stereo.
    PcmForm() = default;
    // The sound as its source holds it: its channels in its layout, and a depth that loses nothing
    // of its samples: 24 or 32 bits for deeper integers, floating point for floating-point
    // samples, 8 bits for 8-bit integers. Lossy codecs, which decode to no depth of their own,
    // and other integers of 16 bits or fewer give 16 bits.
    static PcmForm of(const AVCodecParameters* source);
    // What the sound player takes: 16-bit, mono or stereo.
    static PcmForm forPlaying(const AVCodecParameters* source);

    int channels() const { return channels_; }
    // The packed sample format samples are rendered in.
    AVSampleFormat sampleFormat() const { return format_; }
    int bytesPerFrame() const;
    // The byte that fills silence (unsigned 8-bit samples are silent at half their range).
    std::uint8_t silence() const;
    // The channel layout samples are rendered in; native order or the default for the count, so
    // it needs no uninit.
    AVChannelLayout layout() const;
    // Describes the written samples at `rate` in `p`.
    void describe(AVCodecParameters* p, int rate) const;
    int writtenBytesPerFrame() const;
    // Writes `frames` rendered frames as the codec holds them (24-bit samples in three bytes).
    void pack(const std::uint8_t* rendered, std::int64_t frames, std::uint8_t* out) const;

private:
    AVSampleFormat format_ = AV_SAMPLE_FMT_S16;
    AVCodecID codec_ = AV_CODEC_ID_PCM_S16LE;
    int bits_ = 16; // of each written sample
    int channels_ = 2;
    std::uint64_t mask_ = 0; // the source's native channel mask; 0: the default for the count
};

} // namespace tillowen::movie
