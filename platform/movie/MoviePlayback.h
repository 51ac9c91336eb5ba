#pragma once

#include "EditList.h"
#include "Frame.h"

#include <functional>
#include <memory>

namespace tillowen::movie {

class Movie;
class PlaybackVideo;
class PlaybackSound;

// Plays a movie from a start time at a rate: the pictures of its first video track are decoded on
// a thread of their own and handed, when due, to `onFrame` with their movie time; the first sound
// track plays through PulseAudio (at rate 1 only; silently nothing when there is no server).
// Playback works on a snapshot of the edits taken at construction, so the movie may be edited
// meanwhile. Destroying the object stops playback.
//
// Threads: construct, query and destroy on the caller's thread. `onFrame` and `onEnd` run on the
// playback thread: hand the frame over to the user interface thread there (a queued call).
class MoviePlayback {
public:
    using FrameCallback = std::function<void(const Frame& frame, TimeValue movieTime)>;
    using EndCallback = std::function<void()>;

    MoviePlayback(const Movie& movie, TimeValue start, double rate, FrameCallback onFrame,
                  EndCallback onEnd = {});
    ~MoviePlayback();
    MoviePlayback(const MoviePlayback&) = delete;
    MoviePlayback& operator=(const MoviePlayback&) = delete;

    // The movie time of the last picture handed out (the start before the first).
    TimeValue currentTime() const;
    bool finished() const;
    bool hasSound() const { return sound_ != nullptr; }

private:
    std::unique_ptr<PlaybackSound> sound_;
    std::unique_ptr<PlaybackVideo> video_; // started last
};

} // namespace tillowen::movie
