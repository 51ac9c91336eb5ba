// Private to the movie library: FFmpeg headers and owning handles for its C objects.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "MovieError.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tillowen::movie::ff {

struct FormatInputDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct FormatOutputDeleter {
    void operator()(AVFormatContext* c) const { avformat_free_context(c); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct ParametersDeleter {
    void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};
struct BufferDeleter {
    void operator()(AVBufferRef* b) const { av_buffer_unref(&b); }
};
struct IoContextDeleter {
    void operator()(AVIOContext* io) const {
        if (io) {
            av_freep(&io->buffer);
        }
        avio_context_free(&io);
    }
};

using InputPtr = std::unique_ptr<AVFormatContext, FormatInputDeleter>;
using OutputPtr = std::unique_ptr<AVFormatContext, FormatOutputDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersDeleter>;

// Signed 16-bit little-endian PCM, interleaved: how the library stores every sound.
inline void setPcmS16(AVCodecParameters* p, int sampleRate, int channels) {
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = AV_CODEC_ID_PCM_S16LE;
    p->format = AV_SAMPLE_FMT_S16;
    p->sample_rate = sampleRate;
    av_channel_layout_default(&p->ch_layout, channels);
    p->bits_per_coded_sample = 16;
    p->block_align = 2 * channels;
    p->bit_rate = static_cast<std::int64_t>(sampleRate) * channels * 16;
}
using BufferPtr = std::unique_ptr<AVBufferRef, BufferDeleter>;
using IoPtr = std::unique_ptr<AVIOContext, IoContextDeleter>;

// An option dictionary, freed whatever becomes of the call it is handed to.
class Dictionary {
public:
    Dictionary() = default;
    ~Dictionary() { av_dict_free(&dict_); }
    Dictionary(Dictionary&& other) noexcept : dict_(other.dict_) { other.dict_ = nullptr; }
    Dictionary& operator=(Dictionary&&) = delete;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    void set(const char* key, const char* value) { av_dict_set(&dict_, key, value, 0); }
    void set(const char* key, std::int64_t value) { av_dict_set_int(&dict_, key, value, 0); }
    // For the calls that take the options and hand back the ones they did not use.
    AVDictionary** address() { return &dict_; }

private:
    AVDictionary* dict_ = nullptr;
};

// FFmpeg's text for an error code.
inline std::string errorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// What an allocation the library could not make gives back: never a null handle to use later.
template <class T> T* allocated(T* p) {
    if (!p) {
        throw MovieError("Out of memory");
    }
    return p;
}

inline FramePtr makeFrame() {
    return FramePtr(allocated(av_frame_alloc()));
}
inline PacketPtr makePacket() {
    return PacketPtr(allocated(av_packet_alloc()));
}
inline ParametersPtr makeParameters() {
    return ParametersPtr(allocated(avcodec_parameters_alloc()));
}

// Copies a track's description; the only way this fails is memory.
inline void copyParameters(AVCodecParameters* to, const AVCodecParameters* from) {
    if (avcodec_parameters_copy(to, from) < 0) {
        throw MovieError("Out of memory");
    }
}
inline ParametersPtr makeParameters(const AVCodecParameters* from) {
    ParametersPtr p = makeParameters();
    copyParameters(p.get(), from);
    return p;
}
// The description of what an encoder writes.
inline ParametersPtr makeParameters(const AVCodecContext* encoder) {
    ParametersPtr p = makeParameters();
    if (avcodec_parameters_from_context(p.get(), encoder) < 0) {
        throw MovieError("Out of memory");
    }
    return p;
}

} // namespace tillowen::movie::ff
