/*
 * Turns pictures into encoded packets for one video track. The constructor opens an encoder
 * through VideoEncoderFactory and records what it writes as a CodecDescription. Each encode call
 * converts a BGRA buffer or a decoded frame to the encoder's size and pixel format through a
 * cached scaler, then send passes every packet the encoder yields to the caller's sink. flush
 * drains what the encoder held back, and describe builds the same description without keeping an
 * encoder.
 */
#include "FrameEncoder.h"

#include "CodecDescription.h"
#include "MovieError.h"
#include "VideoEncoderFactory.h"

extern "C" {
#include <libavutil/bswap.h>
}

namespace tillowen::movie {

FrameEncoder::FrameEncoder(FourCC codec, double quality, int width, int height, AVRational timeBase,
                           int threads, bool realtime)
    : threads_(threads), packet_(ff::makePacket()) {
    auto enc = VideoEncoderFactory::open(codec, quality, width, height, timeBase, threads, realtime);
    encoder_ = std::move(enc.context);
    fullRange_ = enc.fullRange;
    ff::ParametersPtr p = ff::makeParameters(encoder_.get());
    p->codec_tag = av_bswap32(codec.code); // FFmpeg keeps the first character lowest
    description_ = std::make_shared<const CodecDescription>(p.get());
}

FrameEncoder::~FrameEncoder() = default;

std::shared_ptr<const CodecDescription> FrameEncoder::describe(FourCC codec, double quality, int width,
                                                               int height, AVRational timeBase) {
    // Opens an encoder on one thread with realtime set only to read its parameters; it is freed
    // when describe returns.
    auto enc = VideoEncoderFactory::open(codec, quality, width, height, timeBase, 1, true);
    ff::ParametersPtr p = ff::makeParameters(enc.context.get());
    p->codec_tag = av_bswap32(codec.code); // FFmpeg keeps the first character lowest
    return std::make_shared<const CodecDescription>(p.get());
}

SwsContext* FrameEncoder::scaler(int width, int height, AVPixelFormat format, bool fullRangeSource) {
    // The scaler is rebuilt only when the source size or pixel format changes. Its destination is
    // always the encoder's own size and format, so it also resizes.
    if (sws_ && width == swsWidth_ && height == swsHeight_ && format == swsFormat_) {
        return sws_.get();
    }
    sws_.reset(ff::allocated(sws_alloc_context()));
    SwsContext* s = sws_.get();
    av_opt_set_int(s, "srcw", width, 0);
    av_opt_set_int(s, "srch", height, 0);
    av_opt_set_int(s, "src_format", format, 0);
    av_opt_set_int(s, "dstw", encoder_->width, 0);
    av_opt_set_int(s, "dsth", encoder_->height, 0);
    av_opt_set_int(s, "dst_format", encoder_->pix_fmt, 0);
    av_opt_set_int(s, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(s, "threads", threads_ > 0 ? threads_ : 0, 0);
    if (sws_init_context(s, nullptr, nullptr) < 0) {
        sws_.reset();
        throw MovieError("Cannot convert pictures for the encoder");
    }
    // JPEG wants full-range YUV; without saying so on the scaler the colours come out washed.
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    // Brightness 0 with contrast and saturation of 1 << 16 are neutral 16.16 fixed-point values,
    // so only the range conversion changes the picture.
    sws_setColorspaceDetails(s, coefficients, fullRangeSource ? 1 : 0, coefficients, fullRange_ ? 1 : 0, 0,
                             1 << 16, 1 << 16);
    swsWidth_ = width;
    swsHeight_ = height;
    swsFormat_ = format;
    return s;
}

// Passing null starts draining. Once the encoder is drained, sending again gives AVERROR_EOF,
// which is let through, so a second flush does nothing.
void FrameEncoder::send(AVFrame* frame, const PacketSink& sink) {
    int rc = avcodec_send_frame(encoder_.get(), frame);
    if (rc < 0 && rc != AVERROR_EOF) {
        throw MovieError("Encoding failed: " + ff::errorText(rc));
    }
    while (true) {
        rc = avcodec_receive_packet(encoder_.get(), packet_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return;
        }
        if (rc < 0) {
            throw MovieError("Encoding failed: " + ff::errorText(rc));
        }
        // packet_ is reused and unreferenced as soon as sink returns, so a sink that keeps a
        // packet must take its own reference.
        sink(packet_.get());
        av_packet_unref(packet_.get());
    }
}

void FrameEncoder::encodeBgra(const std::uint8_t* data, int width, int height, int stride, std::int64_t pts,
                              const PacketSink& sink) {
    // A new frame with its own buffers is made for each picture; BGRA input is always treated as
    // full range.
    ff::FramePtr out = ff::makeFrame();
    out->format = encoder_->pix_fmt;
    out->width = encoder_->width;
    out->height = encoder_->height;
    if (av_frame_get_buffer(out.get(), 0) < 0) {
        throw MovieError("Out of memory for a picture");
    }
    SwsContext* s = scaler(width, height, AV_PIX_FMT_BGRA, true);
    const std::uint8_t* srcPlanes[4] = {data, nullptr, nullptr, nullptr};
    const int srcStrides[4] = {stride, 0, 0, 0};
    sws_scale(s, srcPlanes, srcStrides, 0, height, out->data, out->linesize);
    out->pts = pts;
    out->color_range = fullRange_ ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    out->quality = encoder_->global_quality; // a fixed quantiser is read from each picture
    send(out.get(), sink);
}

void FrameEncoder::encodeFrame(const AVFrame* frame, std::int64_t pts, const PacketSink& sink) {
    ff::FramePtr out = ff::makeFrame();
    out->format = encoder_->pix_fmt;
    out->width = encoder_->width;
    out->height = encoder_->height;
    if (av_frame_get_buffer(out.get(), 0) < 0) {
        throw MovieError("Out of memory for a picture");
    }
    const auto format = static_cast<AVPixelFormat>(frame->format);
    // A frame counts as full range when it says so or its format is one of the JPEG YUV formats;
    // for example, a YUVJ420P frame with unspecified range is treated as full.
    const bool full = frame->color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
                      format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
    SwsContext* s = scaler(frame->width, frame->height, format, full);
    sws_scale(s, frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
    out->pts = pts;
    out->color_range = fullRange_ ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    out->quality = encoder_->global_quality;
    send(out.get(), sink);
}

// Call this once after the last picture, so packets the encoder held back reach the sink.
void FrameEncoder::flush(const PacketSink& sink) {
    send(nullptr, sink);
}

} // namespace tillowen::movie
