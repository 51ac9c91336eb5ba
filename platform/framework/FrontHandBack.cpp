#include "platform/framework/FrontHandBack_p.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <xcb/xproto.h>

#include "platform/framework/KeyboardAsk_p.h"
#include "platform/framework/Window.h"
#include "platform/framework/WindowImpl_p.h"
#include "platform/framework/X11Services_p.h"

namespace platform::FrontHandBack {

namespace {

// How long a window manager may take to map a window and move the keyboard after a request; on a
// loaded machine some managers drop the focus to the root well after a second. Counted from the
// hand-back: windows of the program that map meanwhile do not lengthen it.
constexpr int kSettleMs = 3000;
// Managers name no window active for a moment while they carry out the user's request (another
// program brought forward, another desktop chosen); the keyboard is asked back only when no
// window has come forward by then.
constexpr qint64 kNoneForMs = 500;
// The keyboard has rested with the window handed it this long, and no window of the program has
// come up since: the manager has settled, and what moves the keyboard next is the user.
constexpr qint64 kRestedMs = 300;

// Watches what the X server says of the root (the active window, the current desktop, the
// keyboard falling to the root) and of the window handed the keyboard (put away, focus in and
// out); each change is looked at once.
class Watcher : public QObject, public QAbstractNativeEventFilter {
public:
    explicit Watcher(QObject* parent) : QObject(parent) {}
    ~Watcher() override { End(); }

    void Start(X11Services& x, std::uint64_t window) {
        End();
        noneSince_.invalidate();
        restingSince_.invalidate();
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
        ask_.Start(x, window, kSettleMs);
        Look();
    }

    void End() {
        if (ask_.Stop() && qApp) { // nil while the application object goes
            qApp->removeEventFilter(this);
            qApp->removeNativeEventFilter(this);
        }
    }

    bool Running() const { return ask_.Running(); }

    bool Rested() const {
        return ask_.Running() && restingSince_.isValid() && restingSince_.elapsed() >= kRestedMs;
    }

    void NotChosen() {
        if (ask_.Running()) {
            restingSince_.invalidate();
            Look();
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) {
            return false;
        }
        // The user chose a window of the program.
        if (event->type() == QEvent::MouseButtonPress) {
            End();
        } else if (event->type() == QEvent::Show && static_cast<QWidget*>(watched)->isWindow()) {
            // The manager may move the keyboard to a window as it maps.
            Unsettled();
        }
        return false;
    }

    // A window of the program has mapped: the manager may move the keyboard to it now.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "xcb_generic_event_t" &&
            (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            Unsettled();
        }
        return false;
    }

private:
    // A window of ours has come up: a window of ours named active after it may be the manager's
    // choice again, and is looked at once more.
    void Unsettled() {
        if (restingSince_.isValid()) {
            restingSince_.invalidate();
            ask_.LookAgainIn(0);
        }
    }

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
        if (!ask_.Running()) {
            return;
        }
        auto* x = X11();
        if (!x || x->display.ConnectionLost() || ask_.PutAway(*x)) {
            End();
            return;
        }
        const std::uint64_t target = ask_.Target();
        const std::uint64_t front = x->processes.GetFrontProcess();
        if (front == target && x->processes.FocusIsIn(target)) {
            noneSince_.invalidate();
            if (!restingSince_.isValid()) {
                restingSince_.start();
            }
            return;
        }
        if (front != target && !Misplaced(*x, front)) {
            End(); // another program, or a window of ours brought forward on purpose
            return;
        }
        if (front != target && front != 0 && WindowWithHandle(front) && Rested()) {
            // The manager had settled: the user may have chosen a window of ours, and the offer
            // of the keyboard that says whether they did may still be on its way. Not undone
            // meanwhile; the next change of the keyboard or of a window of ours is looked at.
            return;
        }
        restingSince_.invalidate();
        if (front == 0 && !KeyboardAsk::Ours(x->processes.KeyboardFocus())) {
            // No window active, and the keyboard not with a window of ours: the manager may be
            // carrying out what the user asked.
            if (!noneSince_.isValid()) {
                noneSince_.start();
            }
            if (noneSince_.elapsed() < kNoneForMs) {
                ask_.LookAgainIn(kNoneForMs - noneSince_.elapsed());
                return;
            }
        } else {
            noneSince_.invalidate();
        }
        // Named active, the window may still not have the keys: the manager does not move them
        // again when asked.
        ask_.AskAgain(*x, front, front == target && Misplaced(*x, x->processes.KeyboardFocus()));
    }

    QElapsedTimer noneSince_;    // since no window has been active
    QElapsedTimer restingSince_; // since the keyboard has rested with the window
    KeyboardAsk ask_{[this] { Look(); }, [this] { End(); }};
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

void NotChosen() {
    if (auto& watcher = Existing()) {
        watcher->NotChosen();
    }
}

bool Rested() {
    auto& watcher = Existing();
    return watcher && watcher->Rested();
}

} // namespace platform::FrontHandBack
