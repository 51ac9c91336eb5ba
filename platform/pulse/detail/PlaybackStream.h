#pragma once
// A playback stream to the server's default output on a connection, used by the thread that runs
// the connection's loop. Every wait runs the loop with a deadline and a way out, as the
// connection's own do.

#include "PulseConnection.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

struct pa_sample_spec;

namespace platform::pulse::detail {

class PlaybackStream {
public:
    // Makes the stream and waits until the server has set it up. `latency` is what the server
    // should keep buffered (a short one makes a stop heard at once); zero leaves it to the
    // server. Throws SoundError with the reason when the server refuses the stream, or when it is
    // not ready before the deadline or interrupted.
    PlaybackStream(PulseConnection& connection, const char* name, const pa_sample_spec& spec,
                   std::chrono::microseconds latency, Clock::time_point deadline,
                   const Interrupt& interrupt = {});
    PlaybackStream(const PlaybackStream&) = delete;
    PlaybackStream& operator=(const PlaybackStream&) = delete;

    // Writes whole frames of `bytes` as fast as the server takes them. False when the stream has
    // failed, the deadline has passed or interrupt() holds before all of them are written.
    bool Write(std::span<const std::uint8_t> bytes, Clock::time_point deadline, const Interrupt& interrupt);
    // Waits until the server has played everything written (or the deadline, or the interrupt).
    void Drain(Clock::time_point deadline, const Interrupt& interrupt);
    // Ends the stream on the server and waits until the server has let it go (or the deadline, or
    // the interrupt), so that the output is free to go idle at once. A stream merely released
    // tells the server only at the connection's next wait, which may be long in coming.
    void Close(Clock::time_point deadline, const Interrupt& interrupt);

private:
    bool Failed() const;

    PulseConnection& connection_;
    std::size_t frameBytes_ = 0;
    StreamPtr stream_;
};

} // namespace platform::pulse::detail
