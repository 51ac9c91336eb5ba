#pragma once
// Records one sound input into a sink, as interleaved signed 16-bit samples. Time is counted in
// samples: the frames handed to the sink are the sound of the recording from the moment of Start
// to the moment of Stop, gaps filled with silence.
//
// Life of one recording: construct (returns at once; the worker connects, opens the input and
// throws its sound away, so that it already flows at Start), Start (the recording's time zero:
// sound captured before it is thrown away, judged by its capture time, however late it is read;
// the first sound kept is placed at the time it was captured, with silence before it when the
// input was slow to send it), Stop
// (the sound captured up to that moment and still on its way is awaited, within a bound; then the
// sink receives nothing more and the result is returned), destroy.
//
// Threads: construct, Start, Stop and destroy from one thread (the GUI thread); none of them waits
// for the server except Stop, for the sound of the recording's last moments, and for the sink to
// take what was recorded. The object owns a worker thread that connects, lists the inputs and reads
// the stream, each step within the timeout and cut short by Stop or destruction; it only copies the
// sound it reads. The sink is called on a thread of its own, one call at a time, never after Stop
// has returned (but for a call Stop gave up waiting for: see sinkAbandoned), and must not call back
// into the recorder.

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
    bool opened = false;      // the input was opened; when not, `error` says why
    std::string error;        // empty when the recording went well; else why it had no or less sound
    // The input recorded, as the sound settings list shows it, for messages ("\"Monitor of X\"",
    // or "the default sound input").
    std::string input;
    // A sentence for the user when the chosen input was gone and another one was recorded.
    std::string notice;
    // The input's first sound was captured after the stop: it sent sound, none of it the
    // recording's (an output's monitor that was running far ahead when it was opened).
    bool firstSoundAfterStop = false;
    // Stop gave up waiting for the sink, still inside a call (a disk that takes no more): that call
    // goes on after Stop, so what the sink uses must be kept alive by the sink itself.
    bool sinkAbandoned = false;
};

class SoundRecorder {
public:
    // Bounds the connection and the opening of the input.
    static constexpr std::chrono::milliseconds kDefaultTimeout{3000};
    // Bounds Stop's wait for the sound of the last moments.
    static constexpr std::chrono::milliseconds kStopWaitLimit{3000};
    // Bounds Stop's wait for the sink to take what was recorded.
    static constexpr std::chrono::milliseconds kSinkWaitLimit{10000};

    // Opens the input named in the settings (the server's default input when the name is empty) at
    // their rate and channel count, on the worker thread. A chosen input that the server no longer
    // has while it has others (a microphone unplugged) is replaced by the default input, and the
    // result's notice says so. When there is no server, no input, or the stream does not open
    // within the timeout, the recording has no sound and the result's error says why.
    SoundRecorder(const SoundSettings& settings, SoundSink sink,
                  std::chrono::milliseconds timeout = kDefaultTimeout,
                  std::chrono::milliseconds sinkLimit = kSinkWaitLimit);
    ~SoundRecorder();
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    // The recording's time zero is now. Returns at once; does nothing after Stop.
    void Start();
    // The recording ends now. Waits for the sound captured up to now that the server still holds,
    // as long as the stream's latency says it takes (within kStopWaitLimit), then for the sink to
    // take what is still queued for it (within the sink limit); the sink receives nothing more once
    // this returns. Calling it again returns the same result.
    RecordResult Stop();

    std::uint32_t Rate() const;
    std::uint32_t Channels() const;

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace platform::pulse
