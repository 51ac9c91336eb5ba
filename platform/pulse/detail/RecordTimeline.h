#pragma once
// Places the sound read from an input on a recording's time line, which runs from Start to Stop:
// sound captured before Start is thrown away, judged by its capture time however late it is read;
// the first sound kept goes at the time it was captured, with silence before it when the input was
// slow to send it; after Stop, only what was captured before it is kept.
//
// Not thread-safe: its owner calls it under one lock.

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace platform::pulse::detail {

class RecordTimeline {
public:
    using Clock = std::chrono::steady_clock;

    RecordTimeline(std::uint32_t rate, std::uint32_t channels);

    // The recording's time zero. Only the first call counts.
    void Start(Clock::time_point at);
    // The recording's end: it holds the frames from Start to `at`.
    void Stop(Clock::time_point at);

    // Takes `bytes` of interleaved 16-bit frames read from the input (null data: a hole, taken as
    // silence), the first of them captured at `at`. Returns the frames the recording gets from them,
    // silence before its first sound included; empty when none. Valid until the next call.
    std::span<const std::int16_t> Take(const std::uint8_t* data, std::size_t bytes, Clock::time_point at);
    // The frames last returned reached the recording.
    void Queued(std::uint64_t frames) { queued_ += frames; }

    bool Started() const { return started_; }
    // The recording has all it will get: stopped, and it holds the frames up to the stop, or the
    // input's first sound was captured after the stop.
    bool Complete() const { return afterStop_ || (stopping_ && queued_ >= target_); }
    // The input's first sound after Start was captured after Stop: the recording has no sound of
    // its own, though the input sent some.
    bool FirstSoundAfterStop() const { return afterStop_; }

    // Whole frames in a span of time.
    std::int64_t FramesIn(Clock::duration d) const;

private:
    const std::uint32_t rate_;
    const std::size_t channels_;
    const std::size_t frameBytes_;
    bool started_ = false;
    Clock::time_point startAt_;
    bool stopping_ = false;
    std::uint64_t target_ = 0;          // frames from Start to Stop, once stopping
    std::uint64_t queued_ = 0;          // frames that reached the recording
    bool placed_ = false;               // the first sound kept has its place on the time line
    bool afterStop_ = false;            // the first sound came from after the stop
    std::vector<std::uint8_t> pending_; // bytes of a frame not yet complete
    std::vector<std::int16_t> samples_; // what Take returns, reused
};

} // namespace platform::pulse::detail
