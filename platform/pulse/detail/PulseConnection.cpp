/*
 * Implements the connection as a private pa_mainloop with a pa_context made on its API, plus the
 * deleters for streams and operations. RunUntil is the only place the loop runs. Connect, the
 * playback stream and the source listing all wait through it, each with a condition, a deadline
 * and an interrupt.
 */
#include "PulseConnection.h"

#include "../SoundError.h"

#include <pulse/pulseaudio.h>

#include <climits>

namespace platform::pulse::detail {

void PulseConnection::FreeLoop::operator()(pa_mainloop* m) const {
    pa_mainloop_free(m);
}

void PulseConnection::FreeContext::operator()(pa_context* c) const {
    pa_context_disconnect(c);
    pa_context_unref(c);
}

void FreeStream::operator()(pa_stream* s) const {
    // Nothing of ours may run once the owner lets go.
    pa_stream_set_state_callback(s, nullptr, nullptr);
    pa_stream_set_read_callback(s, nullptr, nullptr);
    pa_stream_set_write_callback(s, nullptr, nullptr);
    // Only a stream that is still being created or is ready gets disconnected; a failed or
    // terminated one is only released.
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(s))) {
        pa_stream_disconnect(s);
    }
    pa_stream_unref(s);
}

void FreeOperation::operator()(pa_operation* o) const {
    pa_operation_unref(o);
}

bool OperationDone(const OperationPtr& operation) {
    return pa_operation_get_state(operation.get()) != PA_OPERATION_RUNNING;
}

PulseConnection::PulseConnection(const char* clientName) : loop_(pa_mainloop_new()) {
    if (!loop_) {
        throw SoundError("Cannot make a sound main loop.");
    }
    context_.reset(pa_context_new(pa_mainloop_get_api(loop_.get()), clientName));
    if (!context_) {
        throw SoundError("Cannot make a sound server context.");
    }
}

void PulseConnection::Connect(std::chrono::milliseconds timeout, const Interrupt& interrupt) {
    if (pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        throw SoundError("No sound server: " + LastError());
    }
    const auto deadline = Clock::now() + timeout;
    // The wait settles on ready or on any state past good, so a refused connection ends the wait
    // at once.
    const bool settled = RunUntil(
        [this] {
            const pa_context_state_t s = pa_context_get_state(context_.get());
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        },
        deadline, interrupt);
    if (!settled) {
        throw SoundError("The sound server did not answer in time.");
    }
    if (!Good()) {
        throw SoundError("No sound server: " + LastError());
    }
}

PulseConnection::~PulseConnection() = default;

bool PulseConnection::RunUntil(const std::function<bool()>& done, Clock::time_point deadline,
                               const Interrupt& interrupt) {
    // done() is checked before each turn, so a condition that already holds returns true without
    // touching the loop.
    while (!done()) {
        if (interrupt && interrupt()) {
            return false;
        }
        // A value of -1 lets the poll block until an event; it is used only with the unlimited
        // deadline.
        int timeoutUs = -1;
        if (deadline != Clock::time_point::max()) {
            const auto now = Clock::now();
            if (now >= deadline) {
                return false;
            }
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
            // With 1.5 s left, the poll timeout is 1500000 µs. Longer waits are capped at INT_MAX
            // µs and recomputed on the next pass.
            timeoutUs = left > INT_MAX ? INT_MAX : static_cast<int>(left);
        }
        // One turn of the loop. A failure in any step ends the wait with false, the same answer a
        // passed deadline gives.
        if (pa_mainloop_prepare(loop_.get(), timeoutUs) < 0 || pa_mainloop_poll(loop_.get()) < 0 ||
            pa_mainloop_dispatch(loop_.get()) < 0) {
            return false;
        }
    }
    return true;
}

bool PulseConnection::Good() const {
    return pa_context_get_state(context_.get()) == PA_CONTEXT_READY;
}

std::string PulseConnection::LastError() const {
    return pa_strerror(pa_context_errno(context_.get()));
}

void PulseConnection::Wakeup(pa_mainloop* loop) {
    // A null loop is ignored. A wakeup ends a blocked poll, so RunUntil checks its interrupt
    // again.
    if (loop) {
        pa_mainloop_wakeup(loop);
    }
}

} // namespace platform::pulse::detail
