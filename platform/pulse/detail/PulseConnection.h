#pragma once
// One connection to the sound server: a private main loop and a context on it, used by one thread
// at a time. Every wait runs the loop with a deadline and a way out, so that neither a missing nor a
// silent server can hold the caller. Only Wakeup may be called from another thread.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

struct pa_context;
struct pa_mainloop;
struct pa_operation;
struct pa_stream;

namespace platform::pulse::detail {

using Clock = std::chrono::steady_clock;
// Answers true when a wait should give up at once (a stop request, a newer job).
using Interrupt = std::function<bool()>;

class PulseConnection {
public:
    // Makes the loop and the context, not yet connected. Throws SoundError.
    explicit PulseConnection(const char* clientName);
    // Connects to the server the environment names (PULSE_SERVER, else the user's own), never
    // starting one. Throws SoundError with the server's reason when it is not ready before the
    // timeout or when interrupted.
    void Connect(std::chrono::milliseconds timeout, const Interrupt& interrupt = {});
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    pa_context* Context() const { return context_.get(); }
    pa_mainloop* Loop() const { return loop_.get(); }

    // Runs the loop until done() holds (true), or the deadline passes, interrupt() holds or the
    // loop fails (false). A deadline of Clock::time_point::max() waits without limit.
    bool RunUntil(const std::function<bool()>& done, Clock::time_point deadline,
                  const Interrupt& interrupt = {});

    // True while the context is connected.
    bool Good() const;
    // The server's text for the last failure of this context.
    std::string LastError() const;

    // Makes a running or the next wait look at its conditions again. Any thread.
    static void Wakeup(pa_mainloop* loop);

private:
    struct FreeLoop {
        void operator()(pa_mainloop* m) const;
    };
    struct FreeContext {
        void operator()(pa_context* c) const;
    };
    // The context goes before its loop.
    std::unique_ptr<pa_mainloop, FreeLoop> loop_;
    std::unique_ptr<pa_context, FreeContext> context_;
};

// Owns a stream: disconnects and releases it.
struct FreeStream {
    void operator()(pa_stream* s) const;
};
using StreamPtr = std::unique_ptr<pa_stream, FreeStream>;

// Owns a reference to an operation of the server.
struct FreeOperation {
    void operator()(pa_operation* o) const;
};
using OperationPtr = std::unique_ptr<pa_operation, FreeOperation>;
// True when the operation has ended, done or cancelled.
bool OperationDone(const OperationPtr& operation);

} // namespace platform::pulse::detail
