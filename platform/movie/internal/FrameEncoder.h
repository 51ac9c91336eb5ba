#pragma once

#include "Ffmpeg.h"
#include "FourCC.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tillowen::movie {

class CodecDescription;

// One video encoder with the picture conversion in front of it: takes BGRA pictures or decoded
// frames of any format and size, hands out encoded packets.
//
// Threads: one thread at a time.
class FrameEncoder {
public:
    using PacketSink = std::function<void(AVPacket*)>;

    FrameEncoder(FourCC codec, double quality, int width, int height, AVRational timeBase, int threads,
                 bool realtime);
    ~FrameEncoder();

    // The sample description an encoder of these settings gives its media, without encoding.
    static std::shared_ptr<const CodecDescription> describe(FourCC codec, double quality, int width,
                                                            int height, AVRational timeBase);

    const AVCodecContext* context() const { return encoder_.get(); }
    std::shared_ptr<const CodecDescription> description() const { return description_; }

    void encodeBgra(const std::uint8_t* data, int width, int height, int stride, std::int64_t pts,
                    const PacketSink& sink);
    void encodeFrame(const AVFrame* frame, std::int64_t pts, const PacketSink& sink);
    void flush(const PacketSink& sink);

private:
    SwsContext* scaler(int width, int height, AVPixelFormat format, bool fullRangeSource);
    void send(AVFrame* frame, const PacketSink& sink);

    ff::CodecPtr encoder_;
    bool fullRange_ = false;
    std::shared_ptr<const CodecDescription> description_;
    ff::SwsPtr sws_;
    int swsWidth_ = 0;
    int swsHeight_ = 0;
    AVPixelFormat swsFormat_ = AV_PIX_FMT_NONE;
    int threads_ = 0;
    ff::PacketPtr packet_;
};

} // namespace tillowen::movie
