/*
 * Plays a track's pictures on a thread of its own. The constructor keeps the planned frames still
 * showing at or after the start, then starts the thread. run() decodes each frame, converts it to
 * BGRA, waits for its due time on the steady clock scaled by the rate, and hands it to the frame
 * callback. current_ and finished_ are atomics the owner reads. The destructor requests a stop
 * that ends the wait, and the jthread joins.
 */
#include "PlaybackVideo.h"

#include "FrameReader.h"
#include "Media.h"
#include "MediaDecoder.h"
#include "MovieError.h"
#include "Track.h"

namespace tillowen::movie {

// A rate of zero or less becomes 1.0, so due times never divide by zero or run backwards.
PlaybackVideo::PlaybackVideo(const Track* track, TimeValue start, TimeValue end, std::int64_t timeScale,
                             double rate, MoviePlayback::FrameCallback onFrame,
                             MoviePlayback::EndCallback onEnd)
    : start_(start), end_(end), timeScale_(timeScale), rate_(rate > 0 ? rate : 1.0),
      onFrame_(std::move(onFrame)), onEnd_(std::move(onEnd)), current_(start) {
    if (track) {
        FramePlan plan(*track);
        medias_ = track->medias();
        for (const PlannedFrame& f : plan.frames()) {
            // A frame is kept when it ends after the start: one at 90 lasting 20 with start 100
            // ends at 110, stays, and is shown at 100.
            if (f.start + f.duration > start) {
                frames_.push_back(f);
            }
        }
    }
    // Started last, once frames_ and medias_ are filled, since run() reads them.
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

PlaybackVideo::~PlaybackVideo() {
    // The stop ends the thread's wait and makes run() return; the jthread member then joins it.
    thread_.request_stop();
    wake_.notify_all();
}

void PlaybackVideo::run(std::stop_token stop) {
    const auto began = std::chrono::steady_clock::now();
    auto due = [&](TimeValue t) {
        // E.g. start 600, t 1200, time scale 600, rate 2 gives 0.5 s after began; times before the
        // start are due at once.
        const double seconds = static_cast<double>(t - start_) / static_cast<double>(timeScale_) / rate_;
        return began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(std::max(0.0, seconds)));
    };
    auto waitUntil = [&](std::chrono::steady_clock::time_point when) {
        std::unique_lock lock(mutex_);
        // The predicate is always false, so this returns true only when the deadline passes
        // without a stop; notifications alone never end the wait early.
        return !wake_.wait_until(lock, stop, when, [] { return false; }) && !stop.stop_requested();
    };
    std::map<int, std::unique_ptr<MediaDecoder>> decoders;
    ff::SwsPtr scaler;
    Frame frame;
    bool shownAny = false;
    try {
        for (const PlannedFrame& f : frames_) {
            if (stop.stop_requested()) {
                return;
            }
            // operator[] inserts an empty decoder, so each media's decoder is opened on first use
            // and lives until run() ends.
            auto& decoder = decoders[f.media];
            if (!decoder) {
                decoder = std::make_unique<MediaDecoder>(medias_[static_cast<std::size_t>(f.media)]);
            }
            const AVFrame* picture = decoder->picture(f.presentationIndex);
            // A picture whose time has passed while decoding is dropped, but never the first: the
            // playback shows where it starts however long the decoder took to open.
            const TimeValue shownAt = std::max(f.start, start_);
            // Skipped when the clock is already past the frame's end, i.e. it would never be on
            // screen.
            if (shownAny && std::chrono::steady_clock::now() > due(f.start + f.duration)) {
                continue;
            }
            // Converted before waiting, so conversion time is spent ahead of the due time.
            FrameReader::toBgra(picture, frame, scaler);
            if (!waitUntil(due(shownAt))) {
                return;
            }
            current_ = shownAt;
            shownAny = true;
            if (onFrame_) {
                onFrame_(frame, shownAt);
            }
        }
        // Waits until the end time as well, so onEnd fires at the movie's end rather than after
        // the last picture.
        if (!waitUntil(due(end_))) {
            return;
        }
    } catch (const MovieError&) {
        // A picture that cannot be decoded ends playback early, as the end of the movie would.
    }
    // Reached after the end or a decode error, never after a stop.
    current_ = end_;
    finished_ = true;
    if (onEnd_) {
        onEnd_();
    }
}

} // namespace tillowen::movie
