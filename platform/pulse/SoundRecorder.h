#pragma once
// Records one sound input into a sink, as interleaved signed 16-bit samples. Time is counted in
// samples: the frames handed to the sink are the sound of the recording, gaps filled with silence.
//
// Life of one recording: construct (the stream opens and runs, its sound thrown away), Start (the
// sink receives from the next fragment on, about 20 ms), Stop (the sink receives nothing more; the
// number of frames it got is returned), destroy.
//
// Threads: construct, Start, Stop and destroy from one thread (the GUI thread). The object owns a
// worker thread that reads the stream and calls the sink; the sink is called there, one call at a
// time, never after Stop has returned, and must not call back into the recorder.

#include "SoundSettings.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace platform::pulse {

// Receives whole frames of interleaved samples. An exception thrown from it ends the recording
// and its message becomes the recording's error.
using SoundSink = std::function<void(std::span<const std::int16_t> samples)>;

struct RecordResult {
    std::uint64_t frames = 0; // frames handed to the sink, exactly
    std::string error;        // empty when the recording went well; else why it ended early
};

class SoundRecorder {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{3000};

    // Opens the input named in the settings (the server's default input when the name is empty) at
    // their rate and channel count, and returns once its sound flows (or the timeout has passed), so
    // that Start takes effect at once. Throws SoundError with the reason when there is no server, no
    // such input, or the stream does not open within the timeout.
    SoundRecorder(const SoundSettings& settings, SoundSink sink,
                  std::chrono::milliseconds timeout = kDefaultTimeout);
    ~SoundRecorder();
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    // The sink starts receiving. Returns at once; does nothing after Stop.
    void Start();
    // The sink receives nothing more once this returns. Calling it again returns the same result.
    RecordResult Stop();

    std::uint32_t Rate() const;
    std::uint32_t Channels() const;

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace platform::pulse
