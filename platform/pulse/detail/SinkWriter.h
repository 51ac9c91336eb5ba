#pragma once
// Hands a recording's samples to its sink on a thread of its own, in the order they came, so that
// the thread that takes them from the server only copies them and never waits for what the sink
// does with them (a disk write).
//
// Threads: Push from one thread (the recorder's worker), Finish from one other (the caller of the
// recorder's Stop); the sink is called on this object's thread, one call at a time. Destroying it
// waits for a call under way and drops what was not handed over; after a Finish that gave up on
// the sink, it waits for nothing: the call under way ends on its own, the sink (and what it holds)
// destroyed after it.

#include "../SoundRecorder.h"
#include "common/Guarded.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace platform::pulse::detail {

class SinkWriter {
public:
    explicit SinkWriter(SoundSink sink);
    ~SinkWriter();
    SinkWriter(const SinkWriter&) = delete;
    SinkWriter& operator=(const SinkWriter&) = delete;

    // Queues a copy of the samples and returns at once. False, and nothing queued, once the sink
    // has failed or Finish has been called.
    bool Push(std::span<const std::int16_t> samples);

    struct Outcome {
        std::uint64_t samples = 0; // handed to the sink without failure
        std::string error;         // the sink's message when it failed; empty otherwise
        // The sink was still inside a call when Finish gave up waiting: that call goes on, and
        // the sink must keep what it uses alive itself.
        bool abandoned = false;
    };
    // Takes nothing more and waits until the sink has what was queued, or has failed, for `limit`
    // at most; the sink is called no more once this returns, but for a call under way when it gave
    // up. Calling it again returns the same outcome.
    Outcome Finish(std::chrono::milliseconds limit);

private:
    struct Queue {
        std::vector<std::int16_t> waiting; // queued, not yet taken by the thread
        bool writing = false;              // the thread is inside the sink
        bool closed = false;               // Finish was called: nothing more is queued
        bool failed = false;               // the sink threw: nothing more is handed to it
        Outcome outcome;
    };

    // What the thread uses: it outlives this object when Finish gave up on the sink.
    struct Shared {
        explicit Shared(SoundSink s) : sink(std::move(s)) {}
        const SoundSink sink;
        common::Guarded<Queue> queue;
    };

    static void Run(Shared& shared, std::stop_token stop);

    const std::shared_ptr<Shared> shared_;
    std::jthread thread_; // last: starts when everything it uses exists
};

} // namespace platform::pulse::detail
