/*
 * Turns a video track's edit list into the pictures it shows in movie time, and decides how they
 * may be written out. The constructor walks the edits in order and maps each sample shown inside a
 * non-empty edit onto movie time. It then checks whether samples can be copied unchanged: one
 * compatible codec, no reordering, and each run starting at a sync sample. Each picture is
 * stretched over any gap before the next, and a last check asks whether one edit shows a whole
 * media at its own rate.
 */
#include "FramePlan.h"

#include "CodecDescription.h"
#include "Media.h"
#include "Movie.h"
#include "TimeArithmetic.h"
#include "Track.h"

#include <optional>

namespace tillowen::movie {

FramePlan::FramePlan(const Track& track) {
    const auto& medias = track.medias();
    const auto movie = track.movie();
    // The movie time scale is used only for the whole-media rate check; it is 600 when the track
    // has no movie.
    const TimeValue movieScale = movie ? movie->timeScale() : 600;
    TimeValue editStart = 0;
    int usedMedia = -1;
    int nonEmpty = 0;
    // editStart is the movie time at which each edit begins; empty edits only advance it, so the
    // pictures after them start later.
    for (const Edit& e : track.editList().edits()) {
        if (e.empty()) {
            editStart += e.duration;
            continue;
        }
        ++nonEmpty;
        const Media& media = *medias[static_cast<std::size_t>(e.mediaIndex)];
        if (usedMedia < 0) {
            usedMedia = e.mediaIndex;
        } else if (!medias[static_cast<std::size_t>(usedMedia)]->codec().compatibleWith(media.codec())) {
            copyable_ = false;
        }
        const auto samples = media.lockSamples();
        if (samples.reordered()) {
            copyable_ = false;
        }
        const auto count = static_cast<std::int64_t>(samples.size());
        const TimeValue m0 = e.mediaTime;
        const TimeValue m1 = e.mediaTime + e.mediaDuration;
        // Starts at the sample shown at the edit's first media time; a negative index is clamped
        // to 0.
        std::int64_t pi = std::max<std::int64_t>(0, samples.presentationIndexAt(m0));
        for (; pi < count; ++pi) {
            const std::uint32_t shown = samples.shownAt(static_cast<std::size_t>(pi));
            const Sample& s = samples[shown];
            const bool last = pi + 1 == count;
            // A sample lasts until the next one in presentation order starts; the last one is
            // stretched to at least the edit's end, so it fills the edit.
            const TimeValue sEnd0 = last ? std::max(s.pts() + s.duration, m1)
                                         : samples[samples.shownAt(static_cast<std::size_t>(pi + 1))].pts();
            const TimeValue sStart = std::max(s.pts(), m0);
            const TimeValue sEnd = std::min(sEnd0, m1);
            // A sample starting at or past the edit's end ends this edit; a sample clipped to
            // nothing is skipped.
            if (sStart >= m1) {
                break;
            }
            if (sEnd <= sStart) {
                continue;
            }
            // Media time scales to movie time by duration over mediaDuration: an edit of 600 movie
            // units showing 1200 media units puts a sample 300 media units in at 150 units into
            // the edit.
            const TimeValue t0 = editStart + mulDiv(sStart - m0, e.duration, e.mediaDuration);
            const TimeValue t1 = editStart + mulDiv(sEnd - m0, e.duration, e.mediaDuration);
            // Rounding can shrink a short sample to nothing in movie time; it is then left out.
            if (t1 <= t0) {
                continue;
            }
            frames_.push_back(PlannedFrame{e.mediaIndex, shown, pi, t0, t1 - t0});
        }
        editStart += e.duration;
    }
    // Without reordering, samples copy as they are when every run of them starts at a sync
    // sample and goes on in decoding order (a retimed recording, a cut at a key frame).
    if (copyable_) {
        // One lock for each run of frames from the same media.
        const Media* locked = nullptr;
        std::optional<Media::Samples> samples;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const PlannedFrame& f = frames_[i];
            const Media* media = medias[static_cast<std::size_t>(f.media)].get();
            // Frames from one media come in runs, so the lock is taken again only when the media
            // changes, after the previous Samples is destroyed.
            if (media != locked) {
                samples.reset();
                samples.emplace(media->lockSamples());
                locked = media;
            }
            if (samples->allSync()) {
                continue;
            }
            // A frame continues a run when it is the next sample in decoding order of the same
            // media; only a frame that starts a run must be a sync sample.
            const bool continues =
                i > 0 && frames_[i - 1].media == f.media && frames_[i - 1].sample + 1 == f.sample;
            if (!continues && !(*samples)[f.sample].sync) {
                copyable_ = false;
                break;
            }
        }
    }
    // Time between pictures (empty edits) is shown by the picture before.
    for (std::size_t i = 0; i + 1 < frames_.size(); ++i) {
        // Each picture extends to the next one's start; the last keeps its own duration.
        frames_[i].duration = frames_[i + 1].start - frames_[i].start;
    }
    // The whole-media case is looked for only when copying is not possible and exactly one edit
    // shows media.
    if (!copyable_ && nonEmpty == 1 && usedMedia >= 0) {
        const auto& edits = track.editList().edits();
        // The edit taken is the last one, or the one before a trailing empty edit.
        const Edit& e = edits.back().empty() ? edits[edits.size() - 2] : edits.back();
        const Media& media = *medias[static_cast<std::size_t>(usedMedia)];
        // Same rate: the edit's movie duration over movieScale equals its media duration over the
        // media's time scale.
        const bool sameRate = sameRatio(e.duration, movieScale, e.mediaDuration, media.timeScale());
        if (e.mediaTime <= media.startTime() && e.mediaTime + e.mediaDuration >= media.endTime() &&
            sameRate) {
            wholeMedia_ = true;
            wholeMediaOffset_ = track.offset();
        }
    }
}

} // namespace tillowen::movie
