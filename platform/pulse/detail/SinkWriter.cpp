#include "SinkWriter.h"

#include <exception>

namespace platform::pulse::detail {

SinkWriter::SinkWriter(SoundSink sink) : sink_(std::move(sink)) {
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

SinkWriter::~SinkWriter() = default;

bool SinkWriter::Push(std::span<const std::int16_t> samples) {
    auto q = queue_.Lock();
    if (q->closed || q->failed) {
        return false;
    }
    if (!samples.empty()) {
        q->waiting.insert(q->waiting.end(), samples.begin(), samples.end());
        queue_.NotifyAll();
    }
    return true;
}

SinkWriter::Outcome SinkWriter::Finish() {
    auto q = queue_.Lock();
    q->closed = true;
    queue_.Wait(q, std::stop_token{},
                [](const Queue& x) { return x.failed || (x.waiting.empty() && !x.writing); });
    return q->outcome;
}

void SinkWriter::Run(std::stop_token stop) {
    std::vector<std::int16_t> block; // what the sink is handed, taken from the queue at once
    for (;;) {
        {
            auto q = queue_.Lock();
            if (q->writing) {
                q->writing = false;
                q->outcome.samples += block.size();
                queue_.NotifyAll();
            }
            if (!queue_.Wait(q, stop, [](const Queue& x) { return !x.waiting.empty(); })) {
                return;
            }
            block.clear();
            block.swap(q->waiting);
            q->writing = true;
        }
        std::string error;
        try {
            sink_(block);
            continue;
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "The recorded sound could not be taken.";
        }
        auto q = queue_.Lock();
        q->writing = false;
        q->failed = true;
        q->waiting.clear();
        q->outcome.error = error;
        queue_.NotifyAll();
        return;
    }
}

} // namespace platform::pulse::detail
