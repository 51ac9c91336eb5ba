#include "platform/framework/TerminationSignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/framework/Services.h"

namespace platform {

namespace {

constexpr int kSignals[3] = {SIGTERM, SIGHUP, SIGINT};

// Written by the signal handler (on whichever thread the signal lands), read by the event loop.
// Lock-free atomics, which a signal handler may use.
std::atomic<int> g_received{0};
std::atomic<int> g_writeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe only: a flag and one byte into the pipe.
void OnSignal(int signo) {
    // One step, so that of two signals handled on two threads at once only one is the first.
    int none = 0;
    if (!g_received.compare_exchange_strong(none, signo)) {
        // The quit asked for by the first one is not done: this one ends the process now. The
        // signal is blocked while its handler runs and is delivered as soon as it returns.
        ::signal(signo, SIG_DFL);
        ::raise(signo);
        return;
    }
    const int saved = errno;
    const char byte = static_cast<char>(signo);
    if (const int fd = g_writeFd.load(); fd >= 0) {
        [[maybe_unused]] auto written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> request) : request_(std::move(request)) {
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        ReportFailure("the program cannot quit cleanly on SIGTERM, SIGHUP or SIGINT", std::strerror(errno));
        return;
    }
    readFd_ = fds[0];
    writeFd_ = fds[1];
    g_received.store(0);
    g_writeFd.store(writeFd_);
    notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Received(); });

    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second signal of another kind waits until the first is noted.
    for (int s : kSignals) {
        sigaddset(&action.sa_mask, s);
    }
    for (int i = 0; i < 3; ++i) {
        // A signal ignored by whoever started the program (nohup; a background job of a script)
        // stays ignored.
        ::sigaction(kSignals[i], nullptr, &previous_[i]);
        if (previous_[i].sa_handler != SIG_IGN) {
            ::sigaction(kSignals[i], &action, nullptr);
        }
    }
}

TerminationSignals::~TerminationSignals() {
    if (readFd_ < 0) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
    g_writeFd.store(-1);
    notifier_.reset();
    ::close(readFd_);
    ::close(writeFd_);
}

void TerminationSignals::Received() {
    char bytes[8];
    while (::read(readFd_, bytes, sizeof bytes) > 0) {
    }
    notifier_->setEnabled(false);
    const int signo = g_received.load();
    std::fprintf(stderr, "tillowen: %s: quitting\n",
                 signo == SIGTERM  ? "SIGTERM"
                 : signo == SIGHUP ? "SIGHUP"
                                   : "SIGINT");
    if (request_) {
        request_();
    }
}

} // namespace platform
