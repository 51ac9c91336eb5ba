/*
 * Re-encodes the pictures a frame plan shows. fill() decodes each planned picture with one decoder
 * per media, hands it to a single encoder and queues what the encoder emits. peekDts() and next()
 * pull from that queue, so decoding happens only as packets are asked for. Durations are kept by
 * presentation time, because a packet may come back after later pictures went in.
 */
#include "VideoRenderOutput.h"

#include "CodecDescription.h"
#include "Compressors.h"
#include "Media.h"
#include "Movie.h"
#include "MovieError.h"
#include "Track.h"

#include <thread>

namespace tillowen::movie {

VideoRenderOutput::VideoRenderOutput(const Track& track, const FramePlan& plan, FourCC codec, double quality)
    : medias_(track.medias()), frames_(plan.frames()) {
    const auto movie = track.movie();
    timeBase_ = AVRational{1, static_cast<int>(movie ? movie->timeScale() : 600)};
    int width = track.width();
    int height = track.height();
    // The first planned picture's media sets the encoded size; the track's size is used only when
    // nothing is planned.
    if (!frames_.empty()) {
        const Media& m = *medias_[static_cast<std::size_t>(frames_.front().media)];
        width = m.width();
        height = m.height();
    }
    if (codec == FourCC()) {
        codec = Compressors::isAvailable(FourCC("avc1")) ? FourCC("avc1") : FourCC("jpeg");
    }
    // hardware_concurrency may report 0, hence at least one thread.
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    encoder_ = std::make_unique<FrameEncoder>(codec, quality, width, height, timeBase_, threads, false);
    params_ = ff::makeParameters(encoder_->description()->parameters());
}

VideoRenderOutput::~VideoRenderOutput() = default;

void VideoRenderOutput::fill() {
    auto sink = [this](AVPacket* pkt) {
        ff::PacketPtr copy = ff::makePacket();
        if (av_packet_ref(copy.get(), pkt) < 0) {
            throw MovieError("Out of memory");
        }
        // The planned duration is matched by pts and dropped once used.
        auto it = durations_.find(copy->pts);
        if (it != durations_.end()) {
            copy->duration = it->second;
            durations_.erase(it);
        }
        // Packets without a decoding time take their presentation time, so peekDts() has a value
        // to order them by.
        if (copy->dts == AV_NOPTS_VALUE) {
            copy->dts = copy->pts;
        }
        ready_.push_back(std::move(copy));
    };
    while (ready_.empty()) {
        if (nextFrame_ < frames_.size()) {
            const PlannedFrame& f = frames_[nextFrame_++];
            // A decoder is made the first time its media is needed and kept for later frames.
            auto& decoder = decoders_[f.media];
            if (!decoder) {
                decoder = std::make_unique<MediaDecoder>(medias_[static_cast<std::size_t>(f.media)]);
            }
            const AVFrame* picture = decoder->picture(f.presentationIndex);
            durations_[f.start] = f.duration;
            encoder_->encodeFrame(picture, f.start, sink);
        } else if (!flushed_) {
            flushed_ = true;
            encoder_->flush(sink);
        } else {
            return;
        }
    }
}

std::int64_t VideoRenderOutput::peekDts() {
    fill();
    return ready_.empty() ? kDone : ready_.front()->dts;
}

bool VideoRenderOutput::next(AVPacket* packet) {
    fill();
    if (ready_.empty()) {
        return false;
    }
    av_packet_unref(packet);
    av_packet_move_ref(packet, ready_.front().get());
    ready_.pop_front();
    return true;
}

} // namespace tillowen::movie
