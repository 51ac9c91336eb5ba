#include "platform/framework/DialogWatch_p.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTreeView>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/framework/KeyboardReturn_p.h"
#include "platform/framework/WindowImpl_p.h"

#include <xcb/xcb.h>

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

// The window the keyboard had last, of ours; kept while no window of ours has it.
QPointer<QWindow>& LastFocused() {
    static QPointer<QWindow> window;
    return window;
}

// The window that `dialog` stands for, starting from `from`: the first on screen along the
// windows each was opened from (a dialog closed just before stands for its own opener). Nil when
// none is, or when it was opened from `dialog` itself.
QWindow* OnScreenOpener(const QWindow* dialog, QWindow* from) {
    for (int hops = 0; from && hops < 64; ++hops, from = from->transientParent()) {
        if (from == dialog || from->type() == Qt::Popup || from->type() == Qt::ToolTip ||
            !from->isVisible()) {
            continue;
        }
        return Reaches(from, dialog) ? nullptr : from;
    }
    return nullptr;
}

// A window that passes the window manager by (the region window): nothing can be tied to it.
bool Unmanaged(const QWindow* window) {
    return window && (window->flags() & Qt::X11BypassWindowManagerHint);
}

// An xcb reply, freed with it.
template <class Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Asks the window manager to keep the window, not yet mapped, above the windows it stacks as
// usual (or no longer to). Qt merges its own window states into those the window already has when
// it maps it; changing Qt's stays-on-top flag instead would make a new X window under the dialog.
// Through xcb on Qt's connection: on a display that has gone its calls just fail, and Qt's event
// processing reports the loss (Xlib would report it from inside the call).
void SetAboveOthers(QWindow& window, bool above) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = InternAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t aboveAtom = InternAtom(connection, "_NET_WM_STATE_ABOVE");
    if (state == XCB_ATOM_NONE || aboveAtom == XCB_ATOM_NONE) {
        return;
    }
    std::vector<xcb_atom_t> states;
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024),
                               nullptr),
        &std::free);
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        states.assign(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
    }
    states.erase(std::remove(states.begin(), states.end(), aboveAtom), states.end());
    if (above) {
        states.push_back(aboveAtom);
    }
    if (states.empty()) {
        xcb_delete_property(connection, id, state);
    } else {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(states.size()), states.data());
    }
    // Before Qt's map request, which goes out on the same connection.
    xcb_flush(connection);
}

// The window of ours on screen that was last brought forward, other than `dialog` and the windows
// opened from it; nil when none is. Stands for the opener when the windows the keyboard went
// through have all gone (a progress window closed just before the dialog opened).
QWindow* LastActiveOnScreen(const QWindow* dialog) {
    for (int i = 0; i < WindowCount(); ++i) {
        const auto w = WindowAt(i);
        QWidget* top = w ? w->impl().top.data() : nullptr;
        QWindow* handle = top && top->isVisible() ? top->windowHandle() : nullptr;
        if (handle && !Unmanaged(handle) && OnScreenOpener(dialog, handle) == handle) {
            return handle;
        }
    }
    return nullptr;
}

// The window manager stacks a dialog over the window it is transient for and gives the keyboard
// back to that window when the dialog goes, and it reads the hint as it maps the dialog, which
// comes after the show event. A dialog is tied to the window it was opened from: the one of ours
// that has the keyboard, or had it last. A floating window (the main window) stays above the
// windows the window manager stacks: a dialog not tied to it, directly or through its opener,
// stands above it too. A dialog opened from nothing of ours on screen is tied to the floating
// window, as before; with none up, to nothing.
void PutInFront(QWidget& dialog) {
    static const char* const kTied = "tillowenTiedToOpener";
    static const char* const kAbove = "tillowenAboveFloating";
    QWindow* handle = dialog.windowHandle();
    if (!handle) {
        return;
    }
    // A dialog made with a parent widget is its parent's, which Qt tied it to; a modal window is
    // its opener's, which the program tied it to.
    QWindow* focused = QGuiApplication::focusWindow();
    QWindow* from =
        dialog.parentWidget() || dialog.property(kOpenerGiven).toBool() ? handle->transientParent() : nullptr;
    QWindow* opener = OnScreenOpener(handle, from ? from : focused ? focused : LastFocused().data());
    if (!opener) {
        opener = LastActiveOnScreen(handle);
    }
    QWidget* floating = FloatingWindow(&dialog);
    QWindow* floatingHandle = floating ? floating->windowHandle() : nullptr;
    if (!opener || Unmanaged(opener)) {
        opener = floatingHandle;
    }
    if (opener) {
        if (handle->transientParent() != opener) {
            handle->setTransientParent(opener);
        }
        dialog.setProperty(kTied, true);
    } else if (dialog.property(kTied).toBool()) {
        handle->setTransientParent(nullptr);
        dialog.setProperty(kTied, false);
    }
    // Stacked with the floating window, it stands above it; a dialog that asks for that itself
    // (a message) is left as it is.
    const bool above = floatingHandle && !Reaches(handle, floatingHandle) &&
                       !dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (above || dialog.property(kAbove).toBool()) {
        SetAboveOthers(*handle, above);
        dialog.setProperty(kAbove, above);
    }
}

// A dialog that goes while it has the keyboard gives it back to the window it was opened from,
// also where the window manager would hand it elsewhere.
void GiveKeyboardBack(QWidget& dialog) {
    QWindow* handle = dialog.windowHandle();
    if (!handle || LastFocused() != handle || QGuiApplication::applicationState() != Qt::ApplicationActive) {
        return;
    }
    if (QWindow* opener = OnScreenOpener(handle, handle->transientParent()); opener && !Unmanaged(opener)) {
        KeyboardReturn::To(*opener);
    }
}

// A floating window (the About box) is tied to no window, so the window manager hands the
// keyboard where it likes when it closes (some to the topmost, the main window kept above): the
// program's window in front before it, which it was opened from, gets it back.
void GiveKeyboardBackOnClose(QWidget& top) {
    Window* closing = WindowOfWidget(&top);
    QWindow* handle = top.windowHandle();
    if (!closing || closing->impl().top != &top || !closing->IsClosed() || !handle ||
        LastFocused() != handle || QGuiApplication::applicationState() != Qt::ApplicationActive) {
        return;
    }
    const WindowFrame frame = closing->impl().design.Frame;
    if (frame != WindowFrame::Floating && frame != WindowFrame::GlobalFloating) {
        return;
    }
    for (int i = 0; i < WindowCount(); ++i) {
        const auto w = WindowAt(i);
        QWidget* other = w ? w->impl().top.data() : nullptr;
        QWindow* opener = other && other != &top && other->isVisible() ? other->windowHandle() : nullptr;
        if (opener && !Unmanaged(opener) && w->impl().design.TakesKeyboard) {
            KeyboardReturn::To(*opener);
            return;
        }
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
    explicit Watch(QObject* parent) : QObject(parent) {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [](QWindow* window) {
            if (window) {
                LastFocused() = window;
            }
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool show = event->type() == QEvent::Show;
        if ((show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (!show && w->isWindow() && w->windowType() != Qt::Dialog) {
                GiveKeyboardBackOnClose(*w);
                return false;
            }
            if (w->isWindow() && w->windowType() == Qt::Dialog) {
                if (!show) {
                    GiveKeyboardBack(*w);
                    return false;
                }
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
    // The application owns the watch; a new application gets a new one.
    static QPointer<Watch> watch;
    if (!watch && qApp) {
        watch = new Watch(qApp);
        qApp->installEventFilter(watch);
    }
}

} // namespace platform::DialogWatch
