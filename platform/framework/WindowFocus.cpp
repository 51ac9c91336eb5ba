#include "platform/framework/WindowFocus.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "platform/framework/WindowImpl_p.h"

namespace platform {

void ClearControlFocus(Window& window) {
    QWidget* top = window.impl().top;
    QWidget* focus = QApplication::focusWidget();
    if (top && focus && top->isAncestorOf(focus)) {
        focus->clearFocus();
    }
}

namespace {

// Mapping a managed window again before the window manager has withdrawn it can leave it
// unmapped; Show waits as long.
constexpr qint64 kWithdrawMs = 150;

// What the xcb platform reads, at each map, for a window that must not be focused: it then maps
// the window with a _NET_WM_USER_TIME of 0, which tells the window manager not to focus it. This
// is a Qt-internal property of the platform window, not public API (Qt 6 reads it in its xcb
// window's show); should a Qt update stop reading it, the windows that come back take the
// keyboard, which the tests region.Openings/HandBackKeys.* (the test session's manager) and
// region.HandBackUnder.* (one per window manager) catch.
constexpr const char* kShowWithoutActivating = "_q_showWithoutActivating";

void MapKeepingFocus(Window& window) {
    auto& impl = window.impl();
    QWidget* top = impl.top;
    impl.pendingShow = false;
    if (!top || impl.closed || top->isVisible()) {
        return;
    }
    QPointer<QWidget> active = QApplication::activeWindow();
    const bool had = top->testAttribute(Qt::WA_ShowWithoutActivating);
    top->setAttribute(Qt::WA_ShowWithoutActivating);
    // The attribute reaches the X11 window only when it is made: a window shown before tells the
    // window manager through its platform window, which then maps it with a user time of 0 (do
    // not focus).
    QWindow* handle = top->windowHandle();
    if (handle) {
        handle->setProperty(kShowWithoutActivating, true);
    }
    impl.ComeBackInPlace();
    top->show();
    top->raise();
    impl.shownWithoutKeyboard = true;
    // A later Show (a menu command) activates the window as usual; the platform window of a
    // window shown for the first time was made by this show, from the attribute.
    top->setAttribute(Qt::WA_ShowWithoutActivating, had);
    if (QWindow* made = top->windowHandle()) {
        made->setProperty(kShowWithoutActivating, had);
    }
    // Some window managers focus every window of the program in front that is mapped: the
    // window that had the keyboard asks for it back, after the map, so the manager sees both in
    // that order. A window that has gone meanwhile (the region window, whose keyboard went back
    // to the program in front) asks for nothing: that would take the keyboard from the program.
    if (active && active != top && active->isVisible()) {
        active->activateWindow();
    }
}

} // namespace

void ShowKeepingFocus(Window& window) {
    auto& impl = window.impl();
    QWidget* top = impl.top;
    if (!top || impl.closed || top->isVisible()) {
        return;
    }
    if (impl.hiddenAt.isValid() && impl.hiddenAt.elapsed() < kWithdrawMs) {
        impl.pendingShow = true;
        std::weak_ptr<Window> weak = window.weak_from_this();
        QTimer::singleShot(static_cast<int>(kWithdrawMs - impl.hiddenAt.elapsed()), top, [weak] {
            if (auto w = weak.lock(); w && w->impl().pendingShow) {
                MapKeepingFocus(*w);
            }
        });
        return;
    }
    MapKeepingFocus(window);
}

} // namespace platform
