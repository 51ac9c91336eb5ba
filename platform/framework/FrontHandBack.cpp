#include "platform/framework/FrontHandBack_p.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/framework/Window.h"
#include "platform/framework/WindowImpl_p.h"
#include "platform/framework/X11Services_p.h"

namespace platform::FrontHandBack {

namespace {

constexpr int kPollMs = 25;
// How long a window manager may take to map a window and move the keyboard after a request; on a
// loaded machine some managers drop the focus to the root well after a second.
constexpr qint64 kSettleMs = 3000;
// Between two requests, so the manager can answer the first.
constexpr qint64 kAskAgainMs = 100;

class Watcher : public QObject {
public:
    explicit Watcher(QObject* parent) : QObject(parent) {
        poll_.setInterval(kPollMs);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
    }

    void Start(std::uint64_t window) {
        if (!active_) {
            qApp->installEventFilter(this);
        }
        active_ = true;
        target_ = window;
        settle_.start();
        asked_.start();
        poll_.start();
    }

    void End() {
        if (!active_) {
            return;
        }
        active_ = false;
        poll_.stop();
        qApp->removeEventFilter(this);
    }

    void Extend() {
        if (active_) {
            settle_.start();
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The user chose a window of the program.
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            End();
        }
        return false;
    }

private:
    // The window of the program with this X11 id, if any (a window never shown has none, and is
    // not given one here).
    static Window* Ours(std::uint64_t id) {
        for (int i = 0; i < WindowCount(); ++i) {
            auto w = WindowAt(i);
            if (w && w->impl().top && static_cast<std::uint64_t>(w->impl().top->internalWinId()) == id) {
                return w.get();
            }
        }
        return nullptr;
    }

    // Whether the keyboard on window `id` (0: none) was put there by the window manager against
    // the program's wish: no window, a window of ours that has gone, or one that came back
    // without asking for it.
    static bool Misplaced(X11Services& x, std::uint64_t id) {
        if (id == 0 || !x.processes.WindowExists(id)) {
            return true;
        }
        Window* w = Ours(id);
        return w && (!w->impl().top->isVisible() || w->impl().shownWithoutKeyboard);
    }

    void Look() {
        auto* x = X11();
        if (!x || settle_.elapsed() > kSettleMs || !x->processes.WindowExists(target_)) {
            End();
            return;
        }
        const std::uint64_t front = x->processes.GetFrontProcess();
        if (front == target_ && x->processes.FocusIsIn(target_)) {
            return;
        }
        if (front != target_ && !Misplaced(*x, front)) {
            End(); // another program, or a window of ours brought forward on purpose
            return;
        }
        if (asked_.elapsed() < kAskAgainMs) {
            return;
        }
        asked_.start();
        if (front != target_) {
            x->processes.SetFrontProcess(target_);
        } else if (Misplaced(*x, x->processes.KeyboardFocus())) {
            // The manager names the window active, so asking it again does nothing, but the keys
            // go elsewhere (the focus fell back to the root when our window holding it went).
            x->processes.GiveInputFocus(target_);
        }
    }

    bool active_ = false;
    std::uint64_t target_ = 0;
    QTimer poll_;
    QElapsedTimer settle_;
    QElapsedTimer asked_;
};

QPointer<Watcher>& Existing() {
    static QPointer<Watcher> watcher;
    return watcher;
}

Watcher& TheWatcher() {
    // Owned by the application object.
    auto& watcher = Existing();
    if (!watcher) {
        watcher = new Watcher(qApp);
    }
    return *watcher;
}

} // namespace

void Watch(std::uint64_t window) {
    auto* x = X11();
    // Without a window manager the focus moves only when asked.
    if (x && window != 0 && x->processes.IsWindowManagerRunning()) {
        TheWatcher().Start(window);
    }
}

void Stop() {
    if (auto& watcher = Existing()) {
        watcher->End();
    }
}

void WindowMapped() {
    if (auto& watcher = Existing()) {
        watcher->Extend();
    }
}

} // namespace platform::FrontHandBack
