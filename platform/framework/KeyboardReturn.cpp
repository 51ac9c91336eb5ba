#include "platform/framework/KeyboardReturn_p.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/framework/FrontHandBack_p.h"
#include "platform/framework/WindowEventPump_p.h"
#include "platform/framework/X11Services_p.h"

namespace platform::KeyboardReturn {

namespace {

// How long a window manager may take, after a window has gone, to hand the keyboard to the window
// of its choice; on a loaded machine, well over a second. Counted from the hand-back.
constexpr int kSettleMs = 3000;
// Between two requests, so the manager can answer the first.
constexpr qint64 kAskAgainMs = 100;

// Whether `id` is one of the program's windows on this display.
bool Ours(std::uint64_t id) {
    const auto windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [id](const QWindow* w) { return w->handle() && w->winId() == id; });
}

// Watches the active window and the desktop on the root, and the opener's state and focus; each
// change is looked at once.
class Watcher : public QObject {
public:
    explicit Watcher(QObject* parent) : QObject(parent) {
        cap_.setSingleShot(true);
        QObject::connect(&cap_, &QTimer::timeout, [this] { End(); });
        again_.setSingleShot(true);
        QObject::connect(&again_, &QTimer::timeout, [this] { Look(); });
    }
    ~Watcher() override { End(); }

    void Start(X11Services& x, QWindow& opener) {
        End();
        active_ = true;
        opener_ = &opener;
        target_ = opener.winId();
        desktop_ = x.processes.CurrentDesktop();
        qApp->installEventFilter(this);
        keyboardWatch_ = WindowEventPump::KeyboardWatch(target_, [this] { Look(); });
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
        keyboardWatch_ = {};
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The user chose something in the program, or the program shows a window (the next
        // dialog of a series, a progress window, a menu) that takes the keyboard on its own; a
        // tool tip takes none.
        const auto* w = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
        if (event->type() == QEvent::MouseButtonPress ||
            (event->type() == QEvent::Show && w && w->isWindow() && w->windowType() != Qt::ToolTip)) {
            End();
        }
        return false;
    }

private:
    // Whether the keyboard on window `id` (0: none) was put there by the window manager, not by
    // the user: no window, one that has gone, or another window of ours.
    bool Astray(X11Services& x, std::uint64_t id) const {
        return id == 0 || !x.processes.WindowExists(id) || (id != target_ && Ours(id));
    }

    void Look() {
        if (!active_) {
            return;
        }
        auto* x = X11();
        // The keyboard handed to another program's window is that watch's business.
        if (!x || x->display.ConnectionLost() || !opener_ || !opener_->isVisible() ||
            FrontHandBack::Running()) {
            End();
            return;
        }
        // The user acted: another desktop chosen, the opener minimised or hidden.
        if (x->processes.CurrentDesktop() != desktop_ || x->processes.IsPutAway(target_)) {
            End();
            return;
        }
        const std::uint64_t front = x->processes.GetFrontProcess();
        if (front == target_ &&
            (x->processes.FocusIsIn(target_) || !Astray(*x, x->processes.KeyboardFocus()))) {
            return;
        }
        if (front != target_ && !Astray(*x, front)) {
            End(); // another program came forward
            return;
        }
        if (asked_.elapsed() < kAskAgainMs) {
            again_.start(static_cast<int>(kAskAgainMs - asked_.elapsed()));
            return;
        }
        asked_.start();
        if (front != target_) {
            x->processes.SetFrontProcess(target_);
        } else {
            // Named active, but the keys go elsewhere (the focus fell to the root with the
            // window that went).
            x->processes.GiveInputFocus(target_);
        }
        // A manager that ignores the request says nothing: it is asked again.
        again_.start(static_cast<int>(kAskAgainMs));
    }

    bool active_ = false;
    QPointer<QWindow> opener_;
    std::uint64_t target_ = 0;
    long desktop_ = -1;
    WindowEventPump::KeyboardWatch keyboardWatch_;
    QTimer cap_;
    QTimer again_;
    QElapsedTimer asked_;
};

QPointer<Watcher>& Existing() {
    static QPointer<Watcher> watcher;
    return watcher;
}

} // namespace

void To(QWindow& opener) {
    opener.requestActivate();
    auto* x = X11();
    // Without a window manager the focus moves only when asked.
    if (!x || x->display.ConnectionLost() || !x->processes.IsWindowManagerRunning()) {
        return;
    }
    auto& watcher = Existing();
    if (!watcher) {
        watcher = new Watcher(qApp); // owned by the application object
    }
    watcher->Start(*x, opener);
}

void Stop() {
    if (auto& watcher = Existing()) {
        watcher->End();
    }
}

} // namespace platform::KeyboardReturn
