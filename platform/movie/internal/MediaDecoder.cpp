/*
 * Decodes pictures on demand from one video media, keeping decoder state between calls. picture()
 * finds the sample shown at the asked index and that sample's presentation time; it returns the
 * held frame when that frame already has that time, otherwise restarts at the nearest sync sample
 * when needed. It then alternates between receiving frames and feeding samples through sendNext
 * until a frame at or past the target time comes out. nextSample_, haveFrame_, lastPts_ and
 * draining_ carry the decoder's position from one call to the next, and restart() resets all of
 * them together.
 */
#include "MediaDecoder.h"

#include "CodecDescription.h"
#include "DataFile.h"
#include "Media.h"
#include "MovieError.h"
#include "OpenDecoder.h"
#include "SamplePacket.h"

namespace tillowen::movie {

MediaDecoder::MediaDecoder(std::shared_ptr<const Media> media)
    : media_(std::move(media)), frame_(ff::makeFrame()), scratch_(ff::makeFrame()),
      packet_(ff::makePacket()) {
    codec_ = openDecoder(media_->codec().parameters(), AVRational{1, static_cast<int>(media_->timeScale())},
                         0, "decoder");
}

MediaDecoder::~MediaDecoder() = default;

// Flushing drops frames buffered from the old position; clearing haveFrame_ keeps picture() from
// taking the old frame as the target.
void MediaDecoder::restart(std::int64_t sampleIndex) {
    avcodec_flush_buffers(codec_.get());
    nextSample_ = sampleIndex;
    haveFrame_ = false;
    draining_ = false;
}

// Returns false only once the end-of-stream packet has already been sent, which tells picture() to
// stop; true means it should try receiving again.
bool MediaDecoder::sendNext() {
    if (nextSample_ >= static_cast<std::int64_t>(media_->sampleCount())) {
        if (!draining_) {
            draining_ = true;
            avcodec_send_packet(codec_.get(), nullptr);
            return true;
        }
        return false;
    }
    const Sample s = media_->sample(static_cast<std::size_t>(nextSample_++));
    loadSamplePacket(packet_.get(), *media_, s);
    const int rc = avcodec_send_packet(codec_.get(), packet_.get());
    if (rc < 0 && rc != AVERROR(EAGAIN)) {
        // A damaged sample: skip it and go on with the next.
        return true;
    }
    return true;
}

const AVFrame* MediaDecoder::picture(std::int64_t presentationIndex) {
    std::int64_t targetPts = 0;
    std::int64_t sync = 0;
    {
        // One lock for the look-up; sendNext takes it again for each sample it sends.
        const auto samples = media_->lockSamples();
        if (presentationIndex < 0 || presentationIndex >= static_cast<std::int64_t>(samples.size())) {
            throw MovieError("No such picture");
        }
        const std::int64_t target = samples.shownAt(static_cast<std::size_t>(presentationIndex));
        targetPts = samples[static_cast<std::size_t>(target)].pts();
        if (haveFrame_ && lastPts_ == targetPts) {
            return frame_.get();
        }
        sync = target;
        while (sync > 0 && !samples[static_cast<std::size_t>(sync)].sync) {
            --sync;
        }
    }
    // Restarts when a drained decoder takes no more packets, when the held frame is later than the
    // target (held 10, target 5), when the target's sync sample lies ahead of the next sample to
    // send, or when no frame is held and sending would not start at that sync sample.
    if (draining_ || (haveFrame_ && lastPts_ > targetPts) || nextSample_ < sync ||
        (!haveFrame_ && nextSample_ != sync)) {
        restart(sync);
    }
    while (true) {
        const int rc = avcodec_receive_frame(codec_.get(), scratch_.get());
        if (rc == 0) {
            const std::int64_t pts =
                scratch_->pts != AV_NOPTS_VALUE ? scratch_->pts : scratch_->best_effort_timestamp;
            av_frame_unref(frame_.get());
            av_frame_move_ref(frame_.get(), scratch_.get());
            haveFrame_ = true;
            lastPts_ = pts;
            // Earlier frames are decoded only so that later pictures can depend on them, and are
            // overwritten by the next one.
            if (pts >= targetPts) {
                return frame_.get();
            }
            continue;
        }
        if (rc == AVERROR(EAGAIN)) {
            if (!sendNext()) {
                break;
            }
            continue;
        }
        break; // end of stream or error
    }
    if (haveFrame_) {
        return frame_.get(); // the nearest picture there is
    }
    throw MovieError("Cannot decode the picture");
}

} // namespace tillowen::movie
