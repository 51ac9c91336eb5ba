#include "platform/framework/DialogWatch_p.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QTreeView>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/framework/WindowImpl_p.h"

namespace platform::DialogWatch {

namespace {

// The frontmost floating window of the program on screen, other than `except`; nil when none.
QWidget* FloatingWindow(const QWidget* except) {
    for (int i = 0; i < WindowCount(); ++i) {
        const auto w = WindowAt(i);
        QWidget* top = w ? w->impl().top.data() : nullptr;
        if (!top || top == except || !top->isVisible()) {
            continue;
        }
        const WindowFrame frame = w->impl().design.Frame;
        if (frame == WindowFrame::GlobalFloating || frame == WindowFrame::Floating) {
            return top;
        }
    }
    return nullptr;
}

bool Reaches(const QWindow* from, const QWindow* target) {
    for (int hops = 0; from && hops < 64; ++hops, from = from->transientParent()) {
        if (from == target) {
            return true;
        }
    }
    return false;
}

// The window manager reads the transient-for hint as it maps the window, which comes after the
// show event. A dialog that is already transient for one of the floating window's dialogs stays
// so: it stands in front of both. A dialog shown again with no floating window up is no longer
// tied to the hidden one.
void PutInFront(QWidget& dialog) {
    static const char* const kTied = "tillowenTiedToFloating";
    QWindow* handle = dialog.windowHandle();
    if (!handle) {
        return;
    }
    QWidget* floating = FloatingWindow(&dialog);
    if (!floating || !floating->windowHandle()) {
        if (dialog.property(kTied).toBool()) {
            handle->setTransientParent(nullptr);
            dialog.setProperty(kTied, false);
        }
        return;
    }
    if (!Reaches(handle->transientParent(), floating->windowHandle())) {
        handle->setTransientParent(floating->windowHandle());
        dialog.setProperty(kTied, true);
    }
}

// Qt's own file dialog sizes its columns for a short size ("128.88 GB") and a short date, and
// opens narrow: sizes, types and dates come out cut. Here the three columns follow their
// contents, the name takes the rest, and the dialog opens wide enough for typical contents.
void OpenWide(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || dialog.property("tillowenOpenedWide").toBool()) {
        return;
    }
    dialog.setProperty("tillowenOpenedWide", true);
    QHeaderView* header = view->header();
    if (header->count() < 4) {
        return;
    }
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column <= 3; ++column) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }

    const QFontMetrics fm = view->fontMetrics();
    const QLocale locale = QLocale::system();
    // Each column's margins and the view's frame and scroll bar, roughly.
    const int padding = 3 * fm.horizontalAdvance(QLatin1Char('x'));
    const int size = std::max({fm.horizontalAdvance(locale.formattedDataSize(1023)),
                               fm.horizontalAdvance(locale.formattedDataSize(1048565)),
                               fm.horizontalAdvance(locale.formattedDataSize(999999999))});
    const int type = fm.horizontalAdvance(QStringLiteral("plain text document"));
    const int date = fm.horizontalAdvance(
        locale.toString(QDateTime(QDate(2026, 12, 28), QTime(20, 58, 58)), QLocale::ShortFormat));
    const int name = view->iconSize().width() + fm.horizontalAdvance(QLatin1Char('w')) * 24;
    const int wanted = name + size + type + date + 4 * padding;
    const int extra = wanted - view->viewport()->width();
    if (extra <= 0) {
        return;
    }
    int width = dialog.width() + extra;
    if (QScreen* screen = dialog.screen()) {
        width = std::min(width, screen->availableGeometry().width());
    }
    if (!dialog.testAttribute(Qt::WA_Moved)) {
        // The window manager places it.
        dialog.resize(width, dialog.height());
        return;
    }
    // Placed over its parent: it stays centred there, on the screen.
    QRect g = dialog.geometry();
    g.moveLeft(g.left() - (width - g.width()) / 2);
    g.setWidth(width);
    if (QScreen* screen = dialog.screen()) {
        const QRect area = screen->availableGeometry();
        g.moveLeft(std::clamp(g.left(), area.left(), area.right() + 1 - g.width()));
    }
    dialog.setGeometry(g);
}

class Watch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w->windowType() == Qt::Dialog) {
                if (auto* files = qobject_cast<QFileDialog*>(w)) {
                    OpenWide(*files);
                }
                PutInFront(*w);
            }
        }
        return false;
    }
};

} // namespace

void Install() {
    static Watch* watch = nullptr;
    if (!watch && qApp) {
        watch = new Watch(qApp);
        qApp->installEventFilter(watch);
    }
}

} // namespace platform::DialogWatch
