#pragma once

#include "EditList.h"

#include <memory>
#include <thread>

namespace tillowen::movie {

class SoundRenderOutput;
class Track;
struct PulseStream;

// The sound side of MoviePlayback: renders the track from the start time and writes it to a
// PulseAudio playback stream on its own thread. Without a server it does nothing.
//
// Threads: constructor and destructor on the owner's thread; rendering and writing on its thread.
class PlaybackSound {
public:
    PlaybackSound(const Track& track, TimeValue start);
    ~PlaybackSound();
    bool playing() const { return stream_ != nullptr; }

private:
    void run(std::stop_token stop);

    std::unique_ptr<SoundRenderOutput> source_;
    std::unique_ptr<PulseStream> stream_;
    std::jthread thread_; // last
};

} // namespace tillowen::movie
