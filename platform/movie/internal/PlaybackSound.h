#pragma once

#include "EditList.h"
#include "Ffmpeg.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::pulse {
class PcmPlayer;
}

namespace tillowen::movie {

class SoundRenderOutput;
class Track;

// The sound side of MoviePlayback: renders the track from the start time and plays it on the
// sound services' stream player. Without a server it does nothing.
//
// Threads: constructor and destructor on the owner's thread; rendering on the player's thread.
class PlaybackSound {
public:
    PlaybackSound(const Track& track, TimeValue start);
    ~PlaybackSound();
    bool playing() const { return player_ != nullptr; }

private:
    // The player's source: the next rendered packet of the track.
    bool next(std::vector<std::int16_t>& samples);

    std::unique_ptr<SoundRenderOutput> source_;
    ff::PacketPtr packet_;
    std::unique_ptr<platform::pulse::PcmPlayer> player_; // last: its thread renders from source_
};

} // namespace tillowen::movie
