/*
 * Feeds a sink from its own jthread. Push appends samples to a locked queue. The thread takes
 * everything queued, calls the sink with it outside the lock, and counts it once the call returns.
 * The writing flag covers the time spent inside the sink, so Finish waits for an empty queue with
 * no call under way. The thread holds its own shared_ptr to the state, so a detached thread keeps
 * that state alive.
 */
#include "SinkWriter.h"

#include <exception>

namespace platform::pulse::detail {

SinkWriter::SinkWriter(SoundSink sink) : shared_(std::make_shared<Shared>(std::move(sink))) {
    thread_ = std::jthread([shared = shared_](std::stop_token stop) { Run(*shared, stop); });
}

SinkWriter::~SinkWriter() {
    // This is read before request_stop. When the sink was not abandoned, the jthread's destructor
    // joins after this body and waits for any sink call under way.
    const bool abandoned = shared_->queue.Lock()->outcome.abandoned;
    thread_.request_stop();
    if (abandoned) {
        thread_.detach(); // ends after the sink's call under way, which holds the shared state
    }
}

bool SinkWriter::Push(std::span<const std::int16_t> samples) {
    auto& queue = shared_->queue;
    auto q = queue.Lock();
    if (q->closed || q->failed) {
        return false;
    }
    if (!samples.empty()) {
        q->waiting.insert(q->waiting.end(), samples.begin(), samples.end());
        queue.NotifyAll();
    }
    return true;
}

SinkWriter::Outcome SinkWriter::Finish(std::chrono::milliseconds limit) {
    auto& queue = shared_->queue;
    auto q = queue.Lock();
    if (!q->closed) {
        q->closed = true;
        const bool finished =
            queue.WaitUntil(q, std::chrono::steady_clock::now() + limit,
                            [](const Queue& x) { return x.failed || (x.waiting.empty() && !x.writing); });
        if (!finished) {
            // A disk that takes no more (a stalled network share): the sound not yet handed over
            // is dropped, and the caller does not wait for it any longer.
            q->waiting.clear();
            q->outcome.abandoned = true;
            // limit.count() / 1000 rounds down: 2500 ms reads as 2 s.
            q->outcome.error = "The recorded sound was not written within " +
                               std::to_string(limit.count() / 1000) + " s: the disk did not take it.";
        }
    }
    return q->outcome;
}

void SinkWriter::Run(Shared& shared, std::stop_token stop) {
    auto& queue = shared.queue;
    std::vector<std::int16_t> block; // what the sink is handed, taken from the queue at once
    for (;;) {
        {
            auto q = queue.Lock();
            if (q->writing) {
                q->writing = false;
                if (!q->outcome.abandoned) {
                    // A call that ends after an abandon is not counted, so the outcome Finish
                    // returned stays as it was.
                    q->outcome.samples += block.size();
                }
                queue.NotifyAll();
            }
            if (!queue.Wait(q, stop, [](const Queue& x) { return !x.waiting.empty(); })) {
                return;
            }
            // Clearing block first and then swapping gives waiting an empty vector that keeps
            // block's capacity, and no samples are copied.
            block.clear();
            block.swap(q->waiting);
            q->writing = true;
        }
        std::string error;
        try {
            shared.sink(block);
            continue;
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "The recorded sound could not be taken.";
        }
        // After a throw, the queue is dropped and failed is set, so Push refuses and Finish stops
        // waiting.
        auto q = queue.Lock();
        q->writing = false;
        q->failed = true;
        q->waiting.clear();
        if (!q->outcome.abandoned) {
            q->outcome.error = error;
        }
        queue.NotifyAll();
        return;
    }
}

} // namespace platform::pulse::detail
