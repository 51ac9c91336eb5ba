#pragma once

#include "EditList.h"
#include "FramePlan.h"
#include "MoviePlayback.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tillowen::movie {

class Media;
class Track;

// The picture side of MoviePlayback: one thread that decodes each planned picture and hands it
// over at its time on the steady clock.
//
// Threads: constructor, currentTime(), finished() and destructor on the owner's thread; the rest
// on the playback thread.
class PlaybackVideo {
public:
    PlaybackVideo(const Track* track, TimeValue start, TimeValue end, std::int64_t timeScale, double rate,
                  MoviePlayback::FrameCallback onFrame, MoviePlayback::EndCallback onEnd);
    ~PlaybackVideo();
    TimeValue currentTime() const { return current_.load(); }
    bool finished() const { return finished_.load(); }

private:
    void run(std::stop_token stop);

    std::vector<std::shared_ptr<Media>> medias_;
    std::vector<PlannedFrame> frames_;
    TimeValue start_;
    TimeValue end_;
    std::int64_t timeScale_;
    double rate_;
    MoviePlayback::FrameCallback onFrame_;
    MoviePlayback::EndCallback onEnd_;
    std::atomic<TimeValue> current_;
    std::atomic<bool> finished_{false};
    std::mutex mutex_; // only for waiting: nothing else is shared
    std::condition_variable_any wake_;
    std::jthread thread_; // last
};

} // namespace tillowen::movie
