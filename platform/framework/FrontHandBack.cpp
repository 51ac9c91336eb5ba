#include "platform/framework/FrontHandBack_p.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <iterator>

#include "platform/framework/Window.h"
#include "platform/framework/WindowEventPump_p.h"
#include "platform/framework/WindowImpl_p.h"
#include "platform/framework/X11Services_p.h"

namespace platform::FrontHandBack {

namespace {

// How long a window manager may take to map a window and move the keyboard after a request; on a
// loaded machine some managers drop the focus to the root well after a second. Counted from the
// hand-back: windows of the program that map meanwhile do not lengthen it.
constexpr int kSettleMs = 3000;
// Between two requests, so the manager can answer the first.
constexpr qint64 kAskAgainMs = 100;

// Watches what the X server says of the root (the active window, the current desktop, the
// keyboard falling to the root) and of the window handed the keyboard (put away, focus in and
// out); each change is looked at once.
class Watcher : public QObject {
public:
    explicit Watcher(QObject* parent) : QObject(parent) {
        cap_.setSingleShot(true);
        QObject::connect(&cap_, &QTimer::timeout, [this] { End(); });
        again_.setSingleShot(true);
        QObject::connect(&again_, &QTimer::timeout, [this] { Look(); });
    }
    ~Watcher() override { End(); }

    void Start(X11Services& x, std::uint64_t window) {
        End();
        active_ = true;
        target_ = window;
        desktop_ = x.processes.CurrentDesktop();
        qApp->installEventFilter(this);
        // What tells where the keyboard is, which desktop is shown and whether the window is
        // still out; not the many other hints that change meanwhile.
        const std::uint64_t said[] = {
            WindowEventPump::Atom("_NET_ACTIVE_WINDOW"), WindowEventPump::Atom("_NET_CURRENT_DESKTOP"),
            WindowEventPump::Atom("WM_STATE"), WindowEventPump::Atom("_NET_WM_STATE")};
        auto look = [this, said](const WindowEventPump::Event& e) {
            using Kind = x11::WindowEvents::Kind;
            if (e.kind == Kind::Configure ||
                (e.kind == Kind::Property &&
                 std::find(std::begin(said), std::end(said), e.property) == std::end(said))) {
                return;
            }
            Look();
        };
        rootListener_ = WindowEventPump::Listen(x.display.RootWindowId(), look);
        targetListener_ = WindowEventPump::Listen(target_, look);
        cap_.start(kSettleMs);
        asked_.start(); // the caller has just asked
        Look();
    }

    void End() {
        if (!active_) {
            return;
        }
        active_ = false;
        cap_.stop();
        again_.stop();
        if (qApp) { // nil while the application object goes
            qApp->removeEventFilter(this);
        }
        WindowEventPump::Forget(rootListener_);
        WindowEventPump::Forget(targetListener_);
        rootListener_ = targetListener_ = 0;
    }

    bool Running() const { return active_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The user chose a window of the program.
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            End();
        }
        return false;
    }

private:
    // Whether the keyboard on window `id` (0: none) was put there by the window manager against
    // the program's wish: no window, a window of ours that has gone, one that came back without
    // asking for it, or one that takes no keyboard.
    static bool Misplaced(X11Services& x, std::uint64_t id) {
        if (id == 0 || !x.processes.WindowExists(id)) {
            return true;
        }
        Window* w = WindowWithHandle(id);
        return w && (!w->impl().top->isVisible() || w->impl().shownWithoutKeyboard ||
                     !w->impl().design.TakesKeyboard);
    }

    void Look() {
        if (!active_) {
            return;
        }
        auto* x = X11();
        if (!x || x->display.ConnectionLost()) {
            End();
            return;
        }
        // The user acted: another desktop chosen, the program worked in minimised or hidden.
        if (x->processes.CurrentDesktop() != desktop_ || x->processes.IsPutAway(target_)) {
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
            again_.start(static_cast<int>(kAskAgainMs - asked_.elapsed()));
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
        // A manager that ignores the request says nothing: it is asked again.
        again_.start(static_cast<int>(kAskAgainMs));
    }

    bool active_ = false;
    std::uint64_t target_ = 0;
    long desktop_ = -1;
    int rootListener_ = 0;
    int targetListener_ = 0;
    QTimer cap_;
    QTimer again_;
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
        TheWatcher().Start(*x, window);
    }
}

void Stop() {
    if (auto& watcher = Existing()) {
        watcher->End();
    }
}

bool Running() {
    auto& watcher = Existing();
    return watcher && watcher->Running();
}

} // namespace platform::FrontHandBack
