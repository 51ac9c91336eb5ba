/*
 * Maps QuickTime compressor codes onto FFmpeg encoders through a fixed table and opens them.
 * find() looks a code up, and open() builds a codec context sized, timed and tuned for that
 * entry's encoder. The Encoder it returns carries the opened context, the pixel format and the
 * range the caller must convert pictures into. Quality 0 to 100 becomes each encoder's own scale
 * through one linear mapping.
 */
#include "VideoEncoderFactory.h"

#include "MovieError.h"

extern "C" {
#include <libavutil/bswap.h>
}

#include <algorithm>
#include <cmath>
#include <string>

namespace tillowen::movie {
namespace {

// Each row holds the code, the name shown to people, the FFmpeg encoder, the pixel format fed to
// it, whether that format is full range, and whether width and height must be even. Two codes
// share the mjpeg encoder.
const VideoEncoderFactory::Entry kEntries[] = {
    {FourCC("mjpa"), "Motion JPEG A", "mjpeg", AV_PIX_FMT_YUVJ420P, true, false},
    {FourCC("jpeg"), "Photo JPEG", "mjpeg", AV_PIX_FMT_YUVJ420P, true, false},
    {FourCC("png "), "PNG", "png", AV_PIX_FMT_RGB24, false, false},
    {FourCC("rle "), "Animation", "qtrle", AV_PIX_FMT_RGB24, false, false},
    {FourCC("raw "), "None", "rawvideo", AV_PIX_FMT_RGB24, false, false},
    {FourCC("avc1"), "H.264", "libx264", AV_PIX_FMT_YUV420P, false, true},
    {FourCC("mp4v"), "MPEG-4 Video", "mpeg4", AV_PIX_FMT_YUV420P, false, true},
    {FourCC("apcn"), "ProRes 422", "prores_ks", AV_PIX_FMT_YUV422P10LE, false, true},
};

// Quality 0..100 onto a quantiser range, 100 the finest.
int quantiser(double quality, int best, int worst) {
    // Quality 0 gives `worst` and 100 gives `best`, rounded to the nearest integer. For Motion
    // JPEG (1 to 31), quality 90 gives 31 - 0.9 × 30 = 4.
    return static_cast<int>(std::lround(worst - (quality / 100.0) * (worst - best)));
}

} // namespace

const VideoEncoderFactory::Entry* VideoEncoderFactory::entries(std::size_t& count) {
    count = std::size(kEntries);
    return kEntries;
}

const VideoEncoderFactory::Entry* VideoEncoderFactory::find(FourCC code) {
    for (const Entry& e : kEntries) {
        if (e.code == code) {
            return &e;
        }
    }
    return nullptr;
}

bool VideoEncoderFactory::isJpeg(FourCC code) {
    const Entry* e = find(code);
    // Decided by encoder name, so every code mapped to mjpeg counts.
    return e && std::string(e->encoder) == "mjpeg";
}

int VideoEncoderFactory::mjpegQuantiser(double quality) {
    return quantiser(std::clamp(quality, 0.0, 100.0), 1, 31);
}

VideoEncoderFactory::Encoder VideoEncoderFactory::open(FourCC code, double quality, int width, int height,
                                                       AVRational timeBase, int threads, bool realtime) {
    const Entry* entry = find(code);
    if (!entry) {
        throw MovieError("Unknown compressor '" + code.text() + "'");
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(entry->encoder);
    if (!codec) {
        throw MovieError(std::string("This system has no ") + entry->name + " encoder");
    }
    Encoder out;
    out.context.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = out.context.get();
    if (!c) {
        throw MovieError("Out of memory for the encoder");
    }
    // The 4:2:0 formats round odd sizes down and never go below 2: 641 becomes 640, and 1 becomes
    // 2.
    c->width = entry->evenSize ? std::max(2, width & ~1) : width;
    c->height = entry->evenSize ? std::max(2, height & ~1) : height;
    c->pix_fmt = entry->pixelFormat;
    c->time_base = timeBase;
    // The frame rate is the inverse of the time base: 600 for a base of 1/600.
    c->framerate = av_inv_q(timeBase);
    c->sample_aspect_ratio = AVRational{1, 1};
    c->color_range = entry->fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER; // QuickTime keeps codec headers in the sample description
    c->thread_count = threads;
    c->codec_tag = av_bswap32(code.code); // FFmpeg keeps the first character lowest
    quality = std::clamp(quality, 0.0, 100.0);
    ff::Dictionary opts;
    const std::string name = entry->encoder;
    // Motion JPEG and MPEG-4 get a fixed quantiser scaled to lambda, with no B-frames. Motion JPEG
    // makes every picture a key frame; MPEG-4 makes one in 12.
    if (name == "mjpeg" || name == "mpeg4") {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality =
            FF_QP2LAMBDA * (name == "mjpeg" ? mjpegQuantiser(quality) : quantiser(quality, 2, 31));
        c->qmin = 1;
        c->qmax = 31;
        c->max_b_frames = 0;
        c->gop_size = name == "mpeg4" ? 12 : 1;
    } else if (name == "libx264") {
        opts.set("preset", realtime ? "veryfast" : "fast");
        // Quality runs CRF from 40 down to 10; quality 90 gives 13.
        opts.set("crf", static_cast<std::int64_t>(quantiser(quality, 10, 40)));
        c->max_b_frames = 0;
        c->gop_size = 250;
    } else if (name == "prores_ks") {
        av_opt_set(c->priv_data, "profile", "standard", 0);
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // ProRes uses a fixed quantiser from 20 down to 2.
        c->global_quality = FF_QP2LAMBDA * quantiser(quality, 2, 20);
    } else if (name == "png") {
        c->compression_level = realtime ? 1 : 6;
    }
    const int rc = avcodec_open2(c, codec, opts.address());
    if (rc < 0) {
        throw MovieError(std::string("Cannot start the ") + entry->name + " encoder: " + ff::errorText(rc));
    }
    // The format is read back from the opened context.
    out.pixelFormat = c->pix_fmt;
    out.fullRange = entry->fullRange;
    out.tag = code;
    return out;
}

} // namespace tillowen::movie
