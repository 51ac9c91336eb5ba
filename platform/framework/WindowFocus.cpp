#include "platform/framework/WindowFocus.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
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
    top->show();
    top->raise();
    // A later Show (a menu command) activates the window as usual.
    top->setAttribute(Qt::WA_ShowWithoutActivating, had);
    // Some window managers focus every window of the program in front that is mapped: the
    // window that had the keyboard asks for it back, after the map, so the manager sees both in
    // that order.
    if (active && active != top) {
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
