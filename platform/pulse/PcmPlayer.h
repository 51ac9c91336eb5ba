#pragma once
// Plays sound that is made while it plays (a movie's sound track) on the server's default output:
// interleaved signed 16-bit samples in the machine's byte order, pulled from a source as the
// server asks for more. The server keeps only a short stretch buffered, so that destroying the
// player silences it at once and the sound keeps time with pictures shown by the clock.
//
// Threads: construct and destroy from one thread. The object owns a worker thread that talks to
// the server and calls the source there, one call at a time, never after the destructor has
// returned.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::pulse {

// Replaces the contents of `samples` with the next whole frames and returns true, or returns
// false at the end of the sound. An exception thrown from it ends the sound early, quietly: what
// was handed over before still plays.
using PcmSource = std::function<bool(std::vector<std::int16_t>& samples)>;

class PcmPlayer {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{1000};
    static constexpr std::chrono::milliseconds kLatency{100};

    // Connects and opens the stream, then starts pulling from the source and playing. Throws
    // SoundError with the reason when there is no server, the format is refused, or the server
    // does not answer within the timeout.
    PcmPlayer(std::uint32_t rate, std::uint32_t channels, PcmSource source,
              std::chrono::milliseconds timeout = kDefaultTimeout);
    // Stops at once; sound the server still holds is thrown away.
    ~PcmPlayer();
    PcmPlayer(const PcmPlayer&) = delete;
    PcmPlayer& operator=(const PcmPlayer&) = delete;

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace platform::pulse
