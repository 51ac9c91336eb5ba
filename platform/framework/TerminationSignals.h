#pragma once
// The signals that end a session: SIGTERM (logout, shutdown, kill), SIGHUP (the terminal closed)
// and SIGINT (Ctrl+C in the terminal). The first one is handed to the event loop, which quits as
// the user does; nothing runs inside the signal handler but a write to a pipe. A second one ends
// the process at once, by the signal's default action. A signal that was ignored when the program
// started (nohup, a background job of a script) stays ignored.
//
// GUI thread: made and destroyed there, `request` called there; the signals may arrive on any
// thread.

#include <functional>
#include <memory>
#include <signal.h>

class QSocketNotifier;

namespace platform {

class TerminationSignals {
public:
    // Takes over the three signals until destroyed. `request` runs once, from the event loop,
    // for the first signal.
    explicit TerminationSignals(std::function<void()> request);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void Received();

    std::function<void()> request_;
    int readFd_ = -1;
    int writeFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[3]{};
};

} // namespace platform
