/*
 * Chooses the PCM that a sound track is rendered to in memory and the codec it is written with,
 * then describes and packs the written samples. of() starts from the 16-bit stereo defaults and
 * takes the source's channel count and native mask. Only for lossless codecs does it switch to
 * floating point, unsigned 8-bit, or 24/32-bit depths; forPlaying() keeps 16 bits and at most two
 * channels. layout(), describe() and pack() read only the fields chosen here.
 */
#include "PcmForm.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tillowen::movie {

PcmForm PcmForm::of(const AVCodecParameters* source) {
    PcmForm form;
    const AVChannelLayout& layout = source->ch_layout;
    // A layout with no known channels still gives one channel, so frame sizes are never zero.
    form.channels_ = std::max(1, layout.nb_channels);
    // The mask is kept only when it has one bit per channel, e.g. 0x3 for two channels; any other
    // mask leaves 0, and layout() then uses the default for the count.
    if (layout.order == AV_CHANNEL_ORDER_NATIVE && std::popcount(layout.u.mask) == layout.nb_channels) {
        form.mask_ = layout.u.mask;
    }
    const AVCodecDescriptor* codec = avcodec_descriptor_get(source->codec_id);
    // Lossy or unknown codecs keep the 16-bit default depth.
    if (!codec || !(codec->props & AV_CODEC_PROP_LOSSLESS)) {
        return form;
    }
    const auto decoded = static_cast<AVSampleFormat>(source->format);
    // Planar formats become their interleaved counterpart, e.g. FLTP gives FLT, because rendering
    // is interleaved; NONE is passed on unchanged.
    const AVSampleFormat packed = decoded == AV_SAMPLE_FMT_NONE ? decoded : av_get_packed_sample_fmt(decoded);
    if (packed == AV_SAMPLE_FMT_FLT || packed == AV_SAMPLE_FMT_DBL) {
        const bool dbl = packed == AV_SAMPLE_FMT_DBL;
        form.format_ = packed;
        form.codec_ = dbl ? AV_CODEC_ID_PCM_F64LE : AV_CODEC_ID_PCM_F32LE;
        form.bits_ = dbl ? 64 : 32;
        return form;
    }
    // The depth comes from the raw sample bits, else the codec's fixed bits, else the size of the
    // sample format: an S32 source with neither gives 32.
    int bits = source->bits_per_raw_sample;
    if (bits <= 0) {
        bits = av_get_bits_per_sample(source->codec_id);
    }
    if (bits <= 0 && packed != AV_SAMPLE_FMT_NONE) {
        bits = 8 * av_get_bytes_per_sample(packed);
    }
    if (bits > 0 && bits <= 8) {
        // 8-bit sound is written as QuickTime keeps it, unsigned: a signed source only moves by
        // half the range.
        form.format_ = AV_SAMPLE_FMT_U8;
        form.codec_ = AV_CODEC_ID_PCM_U8;
        form.bits_ = 8;
    } else if (bits > 16) {
        form.format_ = AV_SAMPLE_FMT_S32;
        form.codec_ = bits <= 24 ? AV_CODEC_ID_PCM_S24LE : AV_CODEC_ID_PCM_S32LE;
        form.bits_ = bits <= 24 ? 24 : 32;
    }
    return form;
}

PcmForm PcmForm::forPlaying(const AVCodecParameters* source) {
    PcmForm form;
    // Only the count is taken, clamped to 1 or 2, so layout() gives the default mono or stereo.
    form.channels_ = std::clamp(source->ch_layout.nb_channels, 1, 2);
    return form;
}

std::uint8_t PcmForm::silence() const {
    // Every other format is signed or floating point, silent at all-zero bytes.
    return format_ == AV_SAMPLE_FMT_U8 ? 0x80 : 0;
}

int PcmForm::bytesPerFrame() const {
    // The rendered frame size, e.g. S32 stereo gives 4 * 2 = 8 bytes.
    return av_get_bytes_per_sample(format_) * channels_;
}

int PcmForm::writtenBytesPerFrame() const {
    // Written frames can be smaller than rendered ones: 24-bit stereo writes 3 * 2 = 6 bytes
    // against 8 rendered.
    return bits_ / 8 * channels_;
}

AVChannelLayout PcmForm::layout() const {
    AVChannelLayout layout{};
    // A mask FFmpeg cannot turn into a layout also falls back to the default for the count.
    if (mask_ == 0 || av_channel_layout_from_mask(&layout, mask_) < 0) {
        av_channel_layout_default(&layout, channels_);
    }
    return layout;
}

void PcmForm::describe(AVCodecParameters* p, int rate) const {
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = codec_;
    p->format = format_;
    p->sample_rate = rate;
    // The old layout is released before it is overwritten, so one it allocated is not leaked.
    av_channel_layout_uninit(&p->ch_layout);
    p->ch_layout = layout();
    p->bits_per_coded_sample = bits_;
    // Raw bits are set only for S32, where the written depth can be less than the 32-bit
    // container.
    p->bits_per_raw_sample = format_ == AV_SAMPLE_FMT_S32 ? bits_ : 0;
    p->block_align = writtenBytesPerFrame();
    // E.g. 48000 Hz stereo at 24 bits gives 48000 * 2 * 24 = 2,304,000 bits per second.
    p->bit_rate = static_cast<std::int64_t>(rate) * channels_ * bits_;
}

void PcmForm::pack(const std::uint8_t* rendered, std::int64_t frames, std::uint8_t* out) const {
    const std::int64_t samples = frames * channels_;
    // Every other codec writes its samples exactly as they are rendered, so one copy of samples
    // times sample size suffices.
    if (codec_ != AV_CODEC_ID_PCM_S24LE) {
        std::memcpy(out, rendered, static_cast<std::size_t>(samples) * av_get_bytes_per_sample(format_));
        return;
    }
    // The 24 significant bits of each 32-bit sample, least significant byte first.
    for (std::int64_t i = 0; i < samples; ++i) {
        std::int32_t v = 0;
        std::memcpy(&v, rendered + i * 4, 4);
        // Cast to unsigned before shifting, so the top byte becomes zero and the low three bytes
        // keep the two's-complement 24-bit value: 0x12345600 gives bytes 0x56, 0x34, 0x12.
        const auto u = static_cast<std::uint32_t>(v) >> 8;
        out[i * 3] = static_cast<std::uint8_t>(u);
        out[i * 3 + 1] = static_cast<std::uint8_t>(u >> 8);
        out[i * 3 + 2] = static_cast<std::uint8_t>(u >> 16);
    }
}

} // namespace tillowen::movie
