#pragma once
// Plays one short sound (the start and stop sound of a recording) on the server's default output,
// in the background. Play returns at once; playing again while the sound plays restarts it. Without
// a reachable server, playing does nothing. Once the sound has played, its stream is closed on the
// server, so the output can go idle.
//
// Threads: make, play and destroy it from one thread (the GUI thread). The object owns a worker
// thread that talks to the server; destroying the object cuts a playing sound short.

#include "WavSound.h"

#include <memory>

namespace platform::pulse {

class SoundPlayer {
public:
    explicit SoundPlayer(WavSound sound);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Starts the sound from its beginning. Never blocks and never throws.
    void Play();

    const WavSound& Sound() const;

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace platform::pulse
