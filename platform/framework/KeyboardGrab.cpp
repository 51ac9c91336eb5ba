#include "platform/framework/KeyboardGrab_p.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <set>

#include "platform/framework/CarbonApplicationEventsMBS.h"
#include "platform/framework/Services.h"
#include "platform/framework/X11Services_p.h"

namespace platform::KeyboardGrab {

namespace {

constexpr int kRetryMs = 20;
constexpr int kTries = 150; // three seconds
// How often the window takes the focus back in one grab: a window manager that keeps moving it
// elsewhere is not fought for ever.
constexpr int kFocusTakes = 10;

// Watches the keys while a window holds the keyboard, and swallows what is left of them after.
class Grab : public QObject {
public:
    QPointer<QWidget> window; // the window that asked for the keyboard
    bool held = false;        // the X server granted it
    int triesLeft = 0;
    int focusTakesLeft = 0;
    QTimer retry;
    QTimer leftoverCheck;
    std::set<int> down;     // Qt keys pressed while held and not yet released
    std::set<int> leftover; // keys still down when the grab ended

    explicit Grab(QObject* parent) : QObject(parent) {
        retry.setInterval(kRetryMs);
        QObject::connect(&retry, &QTimer::timeout, [this] { TryGrab(); });
        leftoverCheck.setInterval(kRetryMs);
        QObject::connect(&leftoverCheck, &QTimer::timeout, [this] { ForgetReleased(); });
        qApp->installEventFilter(this);
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { KeepFocus(); });
    }

    // The window manager may hand the focus to another window after the grabbing one came up
    // (a busy one does so late, when it hears of a window that was hidden for it): while the
    // window holds the keyboard, the focus comes back to it, so that its keys and its look go
    // with the grab. Not from a modal window or a menu opened over it, which answer the keys.
    void KeepFocus() {
        QWindow* handle = window ? window->windowHandle() : nullptr;
        if (!held || !handle || !window->isVisible() || QGuiApplication::modalWindow() ||
            QApplication::activePopupWidget() || focusTakesLeft <= 0) {
            return;
        }
        X11Services* x = X11();
        if (!x) {
            return;
        }
        // Asked of the server, not of Qt, which hears of a change later; and given at the
        // server's time now, which no earlier change of the window manager's outdates.
        const auto id = static_cast<std::uint64_t>(handle->winId());
        if (!x->processes.FocusIsIn(id)) {
            --focusTakesLeft;
            x->processes.GiveInputFocus(id);
        }
    }

    void TryGrab() {
        QWindow* handle = window ? window->windowHandle() : nullptr;
        if (!window || !window->isVisible() || !handle) {
            retry.stop();
            return;
        }
        if (handle->isExposed() && handle->setKeyboardGrabEnabled(true)) {
            held = true;
            retry.stop();
            KeepFocus();
            return;
        }
        if (--triesLeft <= 0) {
            retry.stop();
            ReportFailure("The keyboard could not be taken for the region window",
                          "another program holds it");
        }
    }

    // A key's release goes wherever the keyboard is when it comes: with no window of ours
    // holding it (a message coming up), it may never reach us. A key that is up is the user's
    // again, whether its release was seen or not.
    void ForgetReleased() {
        for (auto it = leftover.begin(); it != leftover.end();) {
            const int mac = MacKeyCodeForQtKey(*it);
            it = mac < 0 || !Keyboard::AsyncKeyDown(mac) ? leftover.erase(it) : std::next(it);
        }
        if (leftover.empty()) {
            leftoverCheck.stop();
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) {
            return false;
        }
        if (!watched->isWidgetType()) {
            return false;
        }
        auto* ke = static_cast<QKeyEvent*>(event);
        const int key = ke->key();
        if (held) {
            if (type == QEvent::KeyPress) {
                down.insert(key);
            } else if (type == QEvent::KeyRelease && !ke->isAutoRepeat()) {
                down.erase(key);
            }
            return false;
        }
        if (!leftover.count(key)) {
            return false;
        }
        // The key was pressed for the window that has gone: its repeats and its release stay
        // with it. Once the key is up, it counts again.
        const int mac = MacKeyCodeForQtKey(key);
        if (type == QEvent::KeyRelease && (mac < 0 || !Keyboard::AsyncKeyDown(mac))) {
            leftover.erase(key);
        }
        return true;
    }
};

QPointer<Grab>& Existing() {
    static QPointer<Grab> grab;
    return grab;
}

Grab& TheGrab() {
    // Owned by the application object, and made again should that ever be made anew.
    auto& grab = Existing();
    if (!grab) {
        grab = new Grab(qApp);
    }
    return *grab;
}

} // namespace

void Take(QWidget* window) {
    Grab& g = TheGrab();
    if (g.held && g.window != window) {
        if (g.window) {
            Release(g.window);
        } else {
            g.held = false; // its window was destroyed, and the server ended the grab with it
        }
    }
    g.window = window;
    g.down.clear();
    g.leftover.clear();
    g.leftoverCheck.stop();
    g.triesLeft = kTries;
    g.focusTakesLeft = kFocusTakes;
    if (!g.held) {
        g.TryGrab();
        if (!g.held && g.window) {
            g.retry.start();
        }
    }
}

void Release(QWidget* window) {
    // Every window's hide comes here; only the one holding the keyboard has anything to do.
    if (!Existing() || !window || Existing()->window != window) {
        return;
    }
    Grab& g = *Existing();
    g.retry.stop();
    if (g.held) {
        if (QWindow* handle = window->windowHandle()) {
            handle->setKeyboardGrabEnabled(false);
        }
        g.held = false;
        g.leftover = g.down;
        g.down.clear();
        if (!g.leftover.empty()) {
            g.leftoverCheck.start();
        }
    }
    g.window = nullptr;
}

QWidget* Holder() {
    return Existing() && Existing()->held ? Existing()->window.data() : nullptr;
}

} // namespace platform::KeyboardGrab
