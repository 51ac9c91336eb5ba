#include "platform/framework/KeyboardReturn_p.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/framework/FrontHandBack_p.h"
#include "platform/framework/KeyboardAsk_p.h"
#include "platform/framework/X11Services_p.h"

namespace platform::KeyboardReturn {

namespace {

// How long a window manager may take, after a window has gone, to hand the keyboard to the window
// of its choice; on a loaded machine, well over a second. Counted from the hand-back.
constexpr int kSettleMs = 3000;

// Watches the active window and the desktop on the root, and the opener's state and focus; each
// change is looked at once.
class Watcher : public QObject {
public:
    explicit Watcher(QObject* parent) : QObject(parent) {}
    ~Watcher() override { End(); }

    void Start(X11Services& x, QWindow& opener) {
        End();
        opener_ = &opener;
        qApp->installEventFilter(this);
        ask_.Start(x, opener.winId(), kSettleMs);
        Look();
    }

    void End() {
        if (ask_.Stop() && qApp) { // nil while the application object goes
            qApp->removeEventFilter(this);
        }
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
        return id == 0 || !x.processes.WindowExists(id) || (id != ask_.Target() && KeyboardAsk::Ours(id));
    }

    void Look() {
        if (!ask_.Running()) {
            return;
        }
        auto* x = X11();
        // The keyboard handed to another program's window is that watch's business.
        if (!x || x->display.ConnectionLost() || !opener_ || !opener_->isVisible() ||
            FrontHandBack::Running() || ask_.PutAway(*x)) {
            End();
            return;
        }
        const std::uint64_t target = ask_.Target();
        const std::uint64_t front = x->processes.GetFrontProcess();
        if (front == target &&
            (x->processes.FocusIsIn(target) || !Astray(*x, x->processes.KeyboardFocus()))) {
            return;
        }
        if (front != target && !Astray(*x, front)) {
            End(); // another program came forward
            return;
        }
        ask_.AskAgain(*x, front, true);
    }

    QPointer<QWindow> opener_;
    KeyboardAsk ask_{[this] { Look(); }, [this] { End(); }};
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
