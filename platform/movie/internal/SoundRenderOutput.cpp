/*
 * Turns a sound track's edit list into PCM packets of one rate and form. Each call of next renders
 * edits into pending_ until a packet's worth of frames waits, then hands out up to kPacketFrames
 * of them, stamped with the running output frame count. The place in the edits is kept as
 * editStart_ (movie time) and doneInEdit_ (output frames). Empty edits add silence, and edits at
 * their own speed copy samples from a SoundReader kept per media. Other edits go through one
 * resampler that lives until the edit ends.
 */
#include "SoundRenderOutput.h"
#include "TimeArithmetic.h"

#include "CodecDescription.h"
#include "Media.h"
#include "Movie.h"
#include "MovieError.h"
#include "Track.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tillowen::movie {

SoundRenderOutput::SoundRenderOutput(const Track& track, TimeValue from, Use use)
    : medias_(track.medias()), edits_(track.editList().edits()) {
    const auto movie = track.movie();
    movieScale_ = movie ? movie->timeScale() : 600;
    // The output rate and form come from the first edit that has media; with every edit empty the
    // member defaults stay.
    for (const Edit& e : edits_) {
        if (!e.empty()) {
            const Media& m = *medias_[static_cast<std::size_t>(e.mediaIndex)];
            rate_ = m.sampleRate() > 0 ? m.sampleRate() : 48000;
            const AVCodecParameters* p = m.codec().parameters();
            form_ = use == Use::Playing ? PcmForm::forPlaying(p) : PcmForm::of(p);
            break;
        }
    }
    frameBytes_ = form_.bytesPerFrame();
    params_ = ff::makeParameters();
    form_.describe(params_.get(), rate_);
    // Start inside the edit that plays at `from`.
    while (from > 0 && edit_ < edits_.size() && editStart_ + edits_[edit_].duration <= from) {
        // Each edit ending at or before `from` is passed whole. Example at scale 600 with two
        // edits of 600 and from = 900: the first is passed, leaving editStart_ 600 and edit_ 1. A
        // `from` past the end leaves nothing to render.
        editStart_ += edits_[edit_].duration;
        ++edit_;
    }
    if (from > 0 && edit_ < edits_.size()) {
        const Edit& e = edits_[edit_];
        // At 48000 Hz this is outFrame(900) − outFrame(600) = 72000 − 48000 = 24000 frames already
        // behind.
        doneInEdit_ = outFrame(from) - outFrame(editStart_);
        if (!e.empty()) {
            const std::int64_t total = outFrame(editStart_ + e.duration) - outFrame(editStart_);
            const Media& m = *medias_[static_cast<std::size_t>(e.mediaIndex)];
            // A resampled edit is entered at the same fraction of its media, truncated.
            const std::int64_t srcCount = mulDivTruncated(e.mediaDuration, m.sampleRate(), m.timeScale());
            sourceFed_ = total > 0 ? mulDivTruncated(doneInEdit_, srcCount, total) : 0;
        }
    }
    written_ = outFrame(from);
}

SoundRenderOutput::~SoundRenderOutput() = default;

std::int64_t SoundRenderOutput::outFrame(TimeValue movieTime) const {
    // Rounded to the nearest frame; edit lengths are differences of these rounded ends, so
    // consecutive edits add up without gaps or overlaps. Example: 1 unit at scale 600 and 44100 Hz
    // is 73.5, giving 74.
    return mulDiv(movieTime, rate_, movieScale_);
}

std::int64_t SoundRenderOutput::editFrames(const Edit& e) const {
    const std::int64_t byMovie = outFrame(editStart_ + e.duration) - outFrame(editStart_);
    if (e.empty()) {
        return byMovie;
    }
    const Media& m = *medias_[static_cast<std::size_t>(e.mediaIndex)];
    if (m.sampleRate() != rate_) {
        return byMovie;
    }
    // At its own speed and rate every sample of the edit is written once and none is added, where
    // the movie's time of the edit falls between two samples.
    const std::int64_t own = mulDivTruncated(e.mediaDuration, m.sampleRate(), m.timeScale());
    // Example at 44100 Hz: 1001 media samples whose movie length rounds to 1000 or 1002 frames are
    // written as 1001; a difference of 2 or more keeps the movie's count.
    return std::abs(own - byMovie) <= 1 ? own : byMovie;
}

void SoundRenderOutput::renderSome(std::int64_t frames) {
    const Edit& e = edits_[edit_];
    const std::int64_t total = editFrames(e);
    // Zero or less for an edit whose length rounds to nothing, which then only moves the cursor
    // on.
    const std::int64_t want = std::min(frames, total - doneInEdit_);
    const std::size_t before = pending_.size();
    std::int64_t step = std::max<std::int64_t>(want, 0);
    if (!e.empty() && want > 0) {
        const Media& m = *medias_[static_cast<std::size_t>(e.mediaIndex)];
        auto& reader = readers_[e.mediaIndex];
        if (!reader) {
            reader = std::make_unique<SoundReader>(medias_[static_cast<std::size_t>(e.mediaIndex)], form_);
        }
        const int srcRate = reader->sampleRate();
        const std::int64_t srcStart = mulDivTruncated(e.mediaTime, srcRate, m.timeScale());
        const std::int64_t srcCount = mulDivTruncated(e.mediaDuration, srcRate, m.timeScale());
        // Source frames per output frame: 1 when the segment plays at its own speed and rate.
        const double ratio = total > 0 ? static_cast<double>(srcCount) / static_cast<double>(total) : 1.0;
        // Within 0.1% of one, output frame k of the edit is source frame srcStart + k.
        if (std::fabs(ratio - 1.0) < 1e-3) {
            reader->read(srcStart + doneInEdit_, want, pending_);
        } else {
            if (!resampler_) {
                // Example: srcRate 48000, srcCount 96000 and total 48000 (two seconds of media in
                // one) give ratio 2 and outRate 24000.
                const int outRate =
                    static_cast<int>(std::clamp<double>(std::llround(srcRate / ratio), 1, 1e7));
                AVChannelLayout layout = form_.layout();
                SwrContext* sw = nullptr;
                swr_alloc_set_opts2(&sw, &layout, form_.sampleFormat(), outRate, &layout,
                                    form_.sampleFormat(), srcRate, 0, nullptr);
                av_channel_layout_uninit(&layout);
                resampler_.reset(sw);
                if (!sw || swr_init(sw) < 0) {
                    throw MovieError("Cannot resample the sound");
                }
            }
            std::vector<std::uint8_t> src;
            std::int64_t produced = 0;
            bool exhausted = false;
            while (produced < want) {
                // Once srcCount is used up the chunk is zero and swr_convert gets no input, which
                // drains what the resampler still holds.
                const std::int64_t chunk = std::min<std::int64_t>(kPacketFrames, srcCount - sourceFed_);
                src.clear();
                const std::uint8_t* in = nullptr;
                if (chunk > 0) {
                    reader->read(srcStart + sourceFed_, chunk, src);
                    sourceFed_ += chunk;
                    in = reinterpret_cast<const std::uint8_t*>(src.data());
                }
                const int inFrames = static_cast<int>(std::max<std::int64_t>(chunk, 0));
                const int room = swr_get_out_samples(resampler_.get(), inFrames) + 16;
                const std::size_t old = pending_.size();
                pending_.resize(old + static_cast<std::size_t>(room * frameBytes_));
                std::uint8_t* out = pending_.data() + old;
                const int got =
                    swr_convert(resampler_.get(), &out, room, chunk > 0 ? &in : nullptr, inFrames);
                pending_.resize(old + static_cast<std::size_t>(std::max(got, 0) * frameBytes_));
                produced += std::max(got, 0);
                if (chunk <= 0 && got <= 0) {
                    exhausted = true; // source used up and resampler drained
                    break;
                }
            }
            // When the source ran dry first, step stays `want` and the fill below pads the
            // shortfall with silence.
            if (!exhausted) {
                // Keep what came out beyond `want` for the next call, but never beyond the edit.
                step = std::min(produced, total - doneInEdit_);
                pending_.resize(before + static_cast<std::size_t>(step * frameBytes_));
            }
        }
    }
    // Silence for empty edits and whatever the media could not fill.
    pending_.resize(before + static_cast<std::size_t>(step * frameBytes_), form_.silence());
    doneInEdit_ += step;
    // The resampler is dropped because the next edit may need another ratio.
    if (doneInEdit_ >= total) {
        editStart_ += e.duration;
        ++edit_;
        doneInEdit_ = 0;
        sourceFed_ = 0;
        resampler_.reset();
    }
}

std::int64_t SoundRenderOutput::peekDts() {
    // Zero-length edits render nothing, so this may pass several.
    while (pending_.empty() && edit_ < edits_.size()) {
        renderSome(kPacketFrames);
    }
    return pending_.empty() ? kDone : written_;
}

bool SoundRenderOutput::next(AVPacket* packet) {
    while (pendingFrames() < kPacketFrames && edit_ < edits_.size()) {
        renderSome(kPacketFrames - pendingFrames());
    }
    if (pending_.empty()) {
        return false;
    }
    const std::int64_t frames = std::min<std::int64_t>(kPacketFrames, pendingFrames());
    const int bytes = static_cast<int>(frames * form_.writtenBytesPerFrame());
    av_packet_unref(packet);
    if (av_new_packet(packet, bytes) < 0) {
        throw MovieError("Out of memory for sound");
    }
    form_.pack(pending_.data(), frames, packet->data);
    pending_.erase(pending_.begin(), pending_.begin() + frames * frameBytes_);
    // PCM has no reordering, so both times are the count of frames handed out.
    packet->pts = packet->dts = written_;
    packet->duration = frames;
    packet->flags |= AV_PKT_FLAG_KEY;
    written_ += frames;
    return true;
}

} // namespace tillowen::movie
