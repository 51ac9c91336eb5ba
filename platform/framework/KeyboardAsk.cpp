/*
 * Runs one watch of a window asked forward. Start records the target and the current desktop,
 * hands look_ to a keyboard watch on the target, and starts both the end-of-watch timer and the
 * clock of the last request. AskAgain repeats the request at most once per kAskAgainMs. Whether it
 * asks or is held back, it schedules look_ for when the window manager may have answered.
 */
#include "platform/framework/KeyboardAsk_p.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>

#include "platform/framework/X11Services_p.h"

namespace platform {

KeyboardAsk::KeyboardAsk(std::function<void()> look, std::function<void()> timeUp) : look_(std::move(look)) {
    limit_.setSingleShot(true);
    QObject::connect(&limit_, &QTimer::timeout, std::move(timeUp));
    lookAgain_.setSingleShot(true);
    // look_ is copied into the connection and also kept as a member, because Start hands it to the
    // keyboard watch as well.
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

bool KeyboardAsk::Ours(std::uint64_t id) {
    if (id == 0) {
        return false;
    }
    const auto windows = QGuiApplication::allWindows();
    // Only windows with a native handle are compared; calling winId() on the others would make Qt
    // create one.
    return std::any_of(windows.begin(), windows.end(),
                       [id](const QWindow* w) { return w->handle() && w->winId() == id; });
}

bool KeyboardAsk::PutAway(X11Services& x) const {
    return x.processes.CurrentDesktop() != desktop_ || x.processes.IsPutAway(target_);
}

void KeyboardAsk::LookAgainIn(qint64 ms) {
    lookAgain_.start(static_cast<int>(ms));
}

void KeyboardAsk::AskAgain(X11Services& x, std::uint64_t front, bool giveFocus) {
    // A request is held back until kAskAgainMs have passed since the last one. For example, a
    // request 30 ms after the last only schedules a look 70 ms later.
    if (const qint64 since = asked_.elapsed(); since < kAskAgainMs) {
        LookAgainIn(kAskAgainMs - since);
        return;
    }
    asked_.start();
    // When another window is in front, the target is brought forward; when the target is in front
    // but lacks the keys, only the input focus is given.
    if (front != target_) {
        x.processes.SetFrontProcess(target_);
    } else if (giveFocus) {
        x.processes.GiveInputFocus(target_);
    }
    LookAgainIn(kAskAgainMs);
}

} // namespace platform
