/*
 * Watches one widget's X window through WindowEventPump. It runs the look whenever the wanted
 * filter passes an event, and ends through Finish when the look returns true or when the
 * single-shot timer fires. The finished_ flag makes Finish run end at most once before the watch
 * deletes itself later. The destructor forgets any listener still held.
 */
#include "platform/framework/WindowWatch_p.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <utility>

namespace platform {

WindowWatch::WindowWatch(QWidget& widget, int giveUpMs, Wanted wanted, Look look, End end)
    : QObject(&widget), look_(std::move(look)), end_(std::move(end)) {
    giveUp_.setSingleShot(true);
    QObject::connect(&giveUp_, &QTimer::timeout, this, [this] { Finish(); });
    // winId gives the widget's native window id, creating the native window if it has none yet.
    listener_ = WindowEventPump::Listen(static_cast<std::uint64_t>(widget.winId()),
                                        [this, wanted = std::move(wanted)](const WindowEventPump::Event& e) {
                                            if (wanted(e)) {
                                                LookNow();
                                            }
                                        });
    giveUp_.start(giveUpMs);
}

WindowWatch::~WindowWatch() {
    WindowEventPump::Forget(listener_);
}

void WindowWatch::LookNow() {
    if (finished_) {
        return;
    }
    // What the look sets off (a move, and the handlers that hear of it) may delete the watch.
    QPointer<WindowWatch> self = this;
    // The copy keeps the look alive if the watch is deleted during the call; self is checked
    // before Finish touches members.
    const Look look = look_;
    if (look() && self) {
        Finish();
    }
}

void WindowWatch::Finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    // Zeroing listener_ makes the destructor's Forget a no-op.
    WindowEventPump::Forget(std::exchange(listener_, 0));
    giveUp_.stop();
    if (end_) {
        end_(*this);
    }
    // Deferred because Finish may run inside this object's own timer signal or event handler.
    deleteLater();
}

} // namespace platform
