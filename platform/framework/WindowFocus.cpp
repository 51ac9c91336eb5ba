#include "platform/framework/WindowFocus.h"

#include <QApplication>
#include <QWidget>

#include "platform/framework/WindowImpl_p.h"

namespace platform {

void ClearControlFocus(Window& window) {
    QWidget* top = window.impl().top;
    QWidget* focus = QApplication::focusWidget();
    if (top && focus && top->isAncestorOf(focus)) {
        focus->clearFocus();
    }
}

} // namespace platform
