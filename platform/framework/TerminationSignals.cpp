#include "platform/framework/TerminationSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/framework/Services.h"

namespace platform {

namespace {

constexpr int kSignals[3] = {SIGTERM, SIGHUP, SIGINT};

// Written by the signal handler, read by the event loop.
volatile sig_atomic_t g_received = 0;
volatile sig_atomic_t g_writeFd = -1;

// Async-signal-safe only: a flag and one byte into the pipe.
void OnSignal(int signo) {
    if (g_received != 0) {
        // The quit asked for by the first one is not done: this one ends the process now. The
        // signal is blocked while its handler runs and is delivered as soon as it returns.
        ::signal(signo, SIG_DFL);
        ::raise(signo);
        return;
    }
    g_received = signo;
    const int saved = errno;
    const char byte = static_cast<char>(signo);
    if (g_writeFd >= 0) {
        [[maybe_unused]] auto written = ::write(g_writeFd, &byte, 1);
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
    g_received = 0;
    g_writeFd = writeFd_;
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
    g_writeFd = -1;
    notifier_.reset();
    ::close(readFd_);
    ::close(writeFd_);
}

void TerminationSignals::Received() {
    char bytes[8];
    while (::read(readFd_, bytes, sizeof bytes) > 0) {
    }
    notifier_->setEnabled(false);
    const int signo = g_received;
    std::fprintf(stderr, "tillowen: %s: quitting\n",
                 signo == SIGTERM  ? "SIGTERM"
                 : signo == SIGHUP ? "SIGHUP"
                                   : "SIGINT");
    if (request_) {
        request_();
    }
}

} // namespace platform
