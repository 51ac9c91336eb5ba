#include "platform/framework/KeyboardAsk_p.h"

#include "platform/framework/X11Services_p.h"

namespace platform {

KeyboardAsk::KeyboardAsk(std::function<void()> look, std::function<void()> timeUp) : look_(std::move(look)) {
    limit_.setSingleShot(true);
    QObject::connect(&limit_, &QTimer::timeout, std::move(timeUp));
    lookAgain_.setSingleShot(true);
    QObject::connect(&lookAgain_, &QTimer::timeout, look_);
}

void KeyboardAsk::Start(X11Services& x, std::uint64_t window, int limitMs) {
    running_ = true;
    target_ = window;
    desktop_ = x.processes.CurrentDesktop();
    keyboardWatch_ = WindowEventPump::KeyboardWatch(target_, look_);
    limit_.start(limitMs);
    asked_.start(); // the caller has just asked
}

bool KeyboardAsk::Stop() {
    if (!running_) {
        return false;
    }
    running_ = false;
    limit_.stop();
    lookAgain_.stop();
    keyboardWatch_ = {};
    return true;
}

bool KeyboardAsk::PutAway(X11Services& x) const {
    return x.processes.CurrentDesktop() != desktop_ || x.processes.IsPutAway(target_);
}

void KeyboardAsk::LookAgainIn(qint64 ms) {
    lookAgain_.start(static_cast<int>(ms));
}

void KeyboardAsk::AskAgain(X11Services& x, std::uint64_t front, bool giveFocus) {
    if (asked_.elapsed() < kAskAgainMs) {
        LookAgainIn(kAskAgainMs - asked_.elapsed());
        return;
    }
    asked_.start();
    if (front != target_) {
        x.processes.SetFrontProcess(target_);
    } else if (giveFocus) {
        x.processes.GiveInputFocus(target_);
    }
    LookAgainIn(kAskAgainMs);
}

} // namespace platform
