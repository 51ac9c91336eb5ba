#include "platform/framework/Activation_p.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <xcb/xproto.h>

#include "platform/framework/FrontHandBack_p.h"
#include "platform/framework/WindowEventPump_p.h"
#include "platform/framework/WindowImpl_p.h"
#include "platform/framework/X11Services_p.h"
#include "platform/framework/XcbExtension_p.h"

namespace platform::Activation {

namespace {

// An offer of the keyboard this soon after the pointer entered the window follows the pointer.
constexpr qint64 kCrossingMs = 1000;
// How long a window manager may take, on a busy machine, to move the keyboard after a window of
// ours maps or goes: it offers the keyboard to a view as the view maps, or as the window that had
// the keyboard goes (the region window, as a recording starts).
constexpr qint64 kSettleMs = 3000;
// What one act of the user sets off (a click, the window manager's offer that follows it, the
// program becoming active) raises one activation.
constexpr qint64 kOneActMs = 1000;
// Who asks the window manager to activate a window (_NET_ACTIVE_WINDOW's first number): a program
// for its own windows, or a task bar or pager (an old one says nothing) for the user.
constexpr long kSourceUnknown = 0;
constexpr long kSourcePager = 2;
// The X Input 2 pointer entry (XI_Enter) and where its fields lie: Qt asks for these on its
// windows, and a quick pass of the pointer may then reach it as this alone, with no core
// EnterNotify.
constexpr std::uint16_t kInputEnter = 7;
constexpr std::size_t kInputModeAt = 18;
constexpr std::size_t kInputWindowAt = 24;

class Watch : public QObject, public QAbstractNativeEventFilter {
public:
    Watch(std::function<void()> activated, std::function<void()> deactivated)
        : QObject(qApp), activated_(std::move(activated)), deactivated_(std::move(deactivated)) {
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                         [this](Qt::ApplicationState s) { Changed(s); });
        qApp->installEventFilter(this);
        if (auto* x = X11()) {
            takeFocus_ = WindowEventPump::Atom("WM_TAKE_FOCUS");
            protocols_ = WindowEventPump::Atom("WM_PROTOCOLS");
            const std::uint64_t active = WindowEventPump::Atom("_NET_ACTIVE_WINDOW");
            rootListener_ = WindowEventPump::Listen(x->display.RootWindowId(), [this, active](const auto& e) {
                using Kind = x11::WindowEvents::Kind;
                if (e.kind == Kind::Property && e.property == active) {
                    RememberFront();
                } else if (e.kind == Kind::Request && e.property == active &&
                           (e.data[0] == kSourcePager || e.data[0] == kSourceUnknown) && !OurOwn(e)) {
                    Requested(e.subject);
                }
            });
            RememberFront();
            input_ = XcbExtensionOpcode("XInputExtension");
            qApp->installNativeEventFilter(this);
        }
    }
    ~Watch() override {
        WindowEventPump::Forget(rootListener_);
        if (qApp) {
            qApp->removeNativeEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            CameOrWent();
        }
        // Only the user clicks (a press that came from the X server, seen once however far it
        // travels up the widgets).
        if (event->type() == QEvent::MouseButtonPress && event->spontaneous() && watched->isWidgetType()) {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (press->timestamp() != lastPress_ && WindowOfWidget(static_cast<QWidget*>(watched))) {
                lastPress_ = press->timestamp();
                // A view takes no keyboard, so the click does not activate the program.
                if (withheld_ || QGuiApplication::applicationState() != Qt::ApplicationActive) {
                    Activated();
                }
            }
        }
        return false;
    }

    // The window manager offers the keyboard to a view (the ICCCM's WM_TAKE_FOCUS, which Qt
    // leaves unanswered for a window that takes none).
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_ENTER_NOTIFY) {
            const auto* enter = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
            Entered(enter->event, enter->mode);
            return false;
        }
        if (kind == XCB_GE_GENERIC && input_ != 0) {
            const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (ge->extension == input_ && ge->event_type == kInputEnter) {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(event);
                std::uint32_t window = 0;
                std::memcpy(&window, bytes + kInputWindowAt, sizeof window);
                Entered(window, bytes[kInputModeAt]);
            }
            return false;
        }
        if (kind == XCB_MAP_NOTIFY || kind == XCB_UNMAP_NOTIFY) {
            // The manager maps a window of ours, or withdraws it, late on a busy machine.
            const std::uint32_t window =
                kind == XCB_MAP_NOTIFY ? reinterpret_cast<const xcb_map_notify_event_t*>(event)->window
                                       : reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
            if (QWidget::find(static_cast<WId>(window))) {
                CameOrWent();
            }
            return false;
        }
        if (kind != XCB_CLIENT_MESSAGE) {
            return false;
        }
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (m->format == 32 && m->type == protocols_ && m->data.data32[0] == takeFocus_) {
            const std::uint64_t window = m->window;
            QTimer::singleShot(0, this, [this, window] { Offered(window); });
        }
        return false;
    }

private:
    // The pointer came into a window of ours or a native part of one.
    void Entered(std::uint32_t window, std::uint8_t mode) {
        const QWidget* in = QWidget::find(static_cast<WId>(window));
        if (mode == XCB_NOTIFY_MODE_NORMAL && in) {
            entered_ = static_cast<std::uint64_t>(in->window()->winId());
            enteredAt_ = QCursor::pos();
            sinceEntered_.start();
        }
    }

    // The window of ours that the keyboard went to, as the X server has it: the toolkit names its
    // active window only after it tells of the program's activation, and its focus window may be
    // one it has not yet heard has lost the keyboard.
    static Window* TookTheKeyboard() {
        if (auto* x = X11()) {
            if (QWidget* in = QWidget::find(static_cast<WId>(x->processes.KeyboardFocus()))) {
                if (Window* w = WindowOfWidget(in)) {
                    return w;
                }
            }
        }
        return FrontWindow();
    }

    // A window of ours has come or gone: the manager may move the keyboard now.
    void CameOrWent() { sinceChanged_.start(); }

    // Whether the manager may still be moving the keyboard after a window of ours came or went.
    bool Settling() const { return sinceChanged_.isValid() && sinceChanged_.elapsed() < kSettleMs; }

    void Changed(Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive) {
            Window* w = TookTheKeyboard();
            if ((w && ByTheWindowManager(*w)) || FrontWentAway()) {
                withheld_ = true;
                return;
            }
            Activated();
        } else if (s == Qt::ApplicationInactive) {
            withheld_ = false;
            sinceActivated_.invalidate();
            deactivated_();
        }
    }

    void Activated() {
        withheld_ = false;
        if (sinceActivated_.isValid() && sinceActivated_.elapsed() < kOneActMs) {
            return; // the same act, seen again
        }
        sinceActivated_.start();
        activated_();
    }

    // A window the program has hidden may still be on the manager's list, which is slow to hear of
    // it on a busy machine.
    static bool ByTheWindowManager(Window& w) {
        return !w.impl().design.TakesKeyboard || !w.Visible() ||
               (FrontHandBack::Running() && w.impl().shownWithoutKeyboard);
    }

    // The program the user worked in has gone or been put away (minimised, closed, moved to another
    // desktop) and no other program has come forward since: the manager had to give the keyboard to
    // some window, and a window of ours that it gives it to, however briefly, is its pick.
    bool FrontWentAway() const {
        auto* x = X11();
        return x && lastOther_ != 0 && x->processes.IsPutAway(lastOther_);
    }

    // The program the user worked in, last the window manager named it active.
    void RememberFront() {
        if (auto* x = X11()) {
            const std::uint64_t front = x->processes.GetFrontProcess();
            if (front != 0 && !WindowWithHandle(front)) {
                lastOther_ = front;
                // Another program has the keyboard: what brings the program forward next is a new
                // act, though the toolkit may tell of the deactivation only after it.
                sinceActivated_.invalidate();
            }
        }
    }

    // The program's own request (the keyboard asked back to a window), which the root's watchers
    // receive as they do a task bar's.
    static bool OurOwn(const WindowEventPump::Event& e) {
        auto* x = X11();
        return x && x->processes.IsOwnRequest(e.subject, e.serial);
    }

    // A task bar or pager asks the window manager to activate a window of ours: the user chose
    // it, whatever the keyboard was doing, and the hand-back yields.
    void Requested(std::uint64_t window) {
        Window* w = WindowWithHandle(window);
        if (!w || !w->Visible()) {
            return;
        }
        FrontHandBack::Stop();
        Activated();
    }

    // A view chosen in a task bar or with the window manager's keys is the user bringing the
    // program forward. The manager also offers it the keyboard by itself: as it maps, or as the
    // window of ours that had the keyboard goes (the region window as a recording starts, with
    // the keyboard in the program or in no window before: nothing is handed back then), when the
    // program the user worked in was minimised or closed (the keyboard has to go somewhere), or
    // because the pointer came in (the keyboard follows the mouse); those are not counted. While
    // the keyboard is handed back, an offer counts once the manager has settled, and never to a
    // window the program mapped without the keyboard; otherwise once the manager has had time to
    // carry out the last coming or going of a window of ours.
    void Offered(std::uint64_t window) {
        Window* w = WindowWithHandle(window);
        auto* x = X11();
        if (!w || w->impl().design.TakesKeyboard || !x ||
            QGuiApplication::applicationState() == Qt::ApplicationActive) {
            return;
        }
        // A window the program mapped without the keyboard while it hands the keyboard back is
        // offered it as the manager maps it, or as another window of ours goes; on a busy machine
        // that comes late, after the keyboard has rested with the program the user works in.
        if (FollowsThePointer(*w, window) ||
            (FrontHandBack::Running() && (!FrontHandBack::Rested() || w->impl().shownWithoutKeyboard)) ||
            (!FrontHandBack::Running() && Settling())) {
            FrontHandBack::NotChosen();
            return;
        }
        if (lastOther_ != 0 && x->processes.WindowExists(lastOther_) && !x->processes.IsPutAway(lastOther_)) {
            FrontHandBack::Stop();
            Activated();
        }
    }

    // Whether the manager offers the window the keyboard because the pointer is in it, frame
    // included, or has just passed through it. A task bar is elsewhere; keys choose the window
    // with the pointer elsewhere. The pointer is in it too when it has not moved since it came in,
    // or since the window came under it (the X server tells that as the pointer entering): the
    // toolkit may not yet know where a manager that tiles has put the window, and a busy manager
    // offers the keyboard long after.
    bool FollowsThePointer(Window& w, std::uint64_t window) const {
        const QWidget* top = w.impl().top;
        const QPoint at = QCursor::pos();
        if (top && top->isVisible() && top->frameGeometry().contains(at)) {
            return true;
        }
        return entered_ == window && sinceEntered_.isValid() &&
               (sinceEntered_.elapsed() < kCrossingMs || at == enteredAt_);
    }

    std::function<void()> activated_;
    std::function<void()> deactivated_;
    bool withheld_ = false; // the program is active, not counted as brought forward
    quint64 lastPress_ = 0;
    std::uint64_t takeFocus_ = 0, protocols_ = 0;
    int rootListener_ = 0;
    std::uint64_t lastOther_ = 0;
    std::uint8_t input_ = 0;    // the X Input extension's opcode
    std::uint64_t entered_ = 0; // the window of ours the pointer last came into
    QPoint enteredAt_;          // where the pointer was then
    QElapsedTimer sinceEntered_;
    QElapsedTimer sinceActivated_;
    QElapsedTimer sinceChanged_; // since a window of ours last came or went
};

} // namespace

void Install(std::function<void()> activated, std::function<void()> deactivated) {
    new Watch(std::move(activated), std::move(deactivated)); // owned by the application object
}

} // namespace platform::Activation
