#include "platform/framework/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdint>

#include "platform/framework/Application.h"
#include "platform/framework/Control.h"
#include "platform/framework/DialogWatch_p.h"
#include "platform/framework/Dispatch.h"
#include "platform/framework/FrontHandBack_p.h"
#include "platform/framework/KeyboardGrab_p.h"
#include "platform/framework/KeyboardReturn_p.h"
#include "platform/framework/MenuSystem_p.h"
#include "platform/framework/NestedLoops_p.h"
#include "platform/framework/PictureImpl_p.h"
#include "platform/framework/PushButton.h"
#include "platform/framework/Timer.h"
#include "platform/framework/WindowEventPump_p.h"
#include "platform/framework/WindowFocus.h"
#include "platform/framework/WindowImpl_p.h"
#include "platform/framework/WindowWatch_p.h"
#include "platform/framework/WrappingMenuBar_p.h"
#include "platform/framework/X11Services_p.h"

namespace platform {

namespace {

// The open windows, frontmost first. The framework keeps them alive until they close.
std::vector<std::shared_ptr<Window>>& OpenWindows() {
    static std::vector<std::shared_ptr<Window>> windows;
    return windows;
}

int g_modalDepth = 0;

// The windows whose ShowModal runs, the innermost last.
std::vector<std::weak_ptr<Window>>& ModalStack() {
    static std::vector<std::weak_ptr<Window>> stack;
    return stack;
}

Qt::WindowFlags FlagsFor(const WindowDesign& d) {
    Qt::WindowFlags f = Qt::Window;
    switch (d.Frame) {
    case WindowFrame::Document:
        break;
    case WindowFrame::ModalDialog:
        f = Qt::Dialog;
        break;
    case WindowFrame::Floating:
    case WindowFrame::GlobalFloating:
        f |= Qt::WindowStaysOnTopHint;
        break;
    case WindowFrame::Plain:
        f |= Qt::FramelessWindowHint;
        break;
    case WindowFrame::Overlay:
        // Unmanaged, so it can cover the panels too; Qt gives it the input focus itself when it
        // is activated.
        f |= Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
        break;
    }
    if (!d.TakesKeyboard) {
        // Qt then tells the window manager so (the input hint false) and never asks for it.
        f |= Qt::WindowDoesNotAcceptFocus;
    }
    if (d.Frame != WindowFrame::Plain && d.Frame != WindowFrame::Overlay) {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (d.CloseBox) {
            f |= Qt::WindowCloseButtonHint;
        }
        if (d.MinimizeBox) {
            f |= Qt::WindowMinimizeButtonHint;
        }
        if (d.ZoomBox && d.Resizable) {
            f |= Qt::WindowMaximizeButtonHint;
        }
    }
    return f;
}

// Key events as the program sees them: the typed character; arrows as 28-31, Backspace as 8.
std::string KeyText(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Left:
        return std::string(1, char(28));
    case Qt::Key_Right:
        return std::string(1, char(29));
    case Qt::Key_Up:
        return std::string(1, char(30));
    case Qt::Key_Down:
        return std::string(1, char(31));
    case Qt::Key_Backspace:
        return std::string(1, char(8));
    case Qt::Key_Delete:
        return std::string(1, char(127));
    case Qt::Key_Return:
        return std::string(1, char(13));
    case Qt::Key_Enter:
        return std::string(1, char(3));
    case Qt::Key_Escape:
        return std::string(1, char(27));
    case Qt::Key_Tab:
        return std::string(1, char(9));
    default:
        return e->text().toStdString();
    }
}

// The window's enabled, visible default button (Return) or cancel button (Escape); nil when none.
PushButton* DefaultOrCancelButton(QWidget& top, bool wantDefault) {
    for (auto* b : top.findChildren<QWidget*>()) {
        QVariant v = b->property("platformControl");
        if (!v.isValid()) {
            continue;
        }
        auto* pb = dynamic_cast<PushButton*>(static_cast<Control*>(v.value<void*>()));
        if (pb && pb->Enabled() && pb->Visible() && (wantDefault ? pb->IsDefault() : pb->IsCancel())) {
            return pb;
        }
    }
    return nullptr;
}

// Answers a window as Escape does, and closes one that Escape leaves up (a window whose only way
// out is Done or its close box). Whatever the window holds is dropped, as its Cancel drops it.
void CancelAsEscape(Window& w) {
    const auto keep = w.shared_from_this();
    bool handled = false;
    const std::string escape(1, char(27));
    Dispatch([&] { handled = w.Event_KeyDown(escape); });
    if (!handled && w.impl().top) {
        if (PushButton* cancel = DefaultOrCancelButton(*w.impl().top, false)) {
            Dispatch([cancel] { cancel->Push(); });
        }
    }
    if (!w.IsClosed() && w.Visible()) {
        w.Close();
    }
}

} // namespace

int WindowCount() {
    return static_cast<int>(OpenWindows().size());
}

std::shared_ptr<Window> WindowAt(int index) {
    auto& w = OpenWindows();
    if (index < 0 || index >= static_cast<int>(w.size())) {
        return nullptr;
    }
    return w[static_cast<std::size_t>(index)];
}

Window* WindowOfWidget(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (auto* ww = dynamic_cast<WindowWidget*>(w)) {
            return ww->owner();
        }
    }
    return nullptr;
}

Window* FrontWindow() {
    return WindowOfWidget(QApplication::activeWindow());
}

Window* WindowWithHandle(std::uint64_t id) {
    for (const auto& w : OpenWindows()) {
        QWidget* top = w->impl().top;
        if (top && id != 0 && static_cast<std::uint64_t>(top->internalWinId()) == id) {
            return w.get();
        }
    }
    return nullptr;
}

bool ModalWindowActive() {
    return g_modalDepth > 0;
}

// The window a modal window is opened from: the modal window whose handler opens it, else the
// program's window with the keyboard, else the one that had it last. Nil when none is on screen.
Window* ModalOpener(const Window& modal) {
    for (auto it = ModalStack().rbegin(); it != ModalStack().rend(); ++it) {
        if (const auto w = it->lock(); w && w.get() != &modal && w->Visible()) {
            return w.get();
        }
    }
    if (Window* front = FrontWindow(); front && front != &modal && front->Visible()) {
        return front;
    }
    for (int i = 0; i < WindowCount(); ++i) {
        const auto w = WindowAt(i);
        if (w && w.get() != &modal && w->Visible() && w->impl().design.TakesKeyboard &&
            w->impl().design.Frame != WindowFrame::Overlay) {
            return w.get();
        }
    }
    return nullptr;
}

void KeepModalInFront(const Window* forward) {
    const auto& stack = ModalStack();
    const auto modal = stack.empty() ? nullptr : stack.back().lock();
    if (!modal || modal.get() == forward || modal->IsClosed() || !modal->Visible()) {
        return;
    }
    QWidget* top = modal->impl().top;
    top->raise();
    if (modal->impl().design.TakesKeyboard) {
        top->activateWindow();
    }
}

void CancelModalWindows() {
    // A copy: each answer may end loops and open or close windows.
    const auto stack = ModalStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const auto w = it->lock();
        if (w && !w->IsClosed() && w->impl().modalLoop) {
            CancelAsEscape(*w);
        }
    }
}

void WindowActivated(Window& w) {
    auto& list = OpenWindows();
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &w; });
    if (it != list.end() && it != list.begin()) {
        auto keep = *it;
        list.erase(it);
        list.insert(list.begin(), keep);
    }
}

// ---- WindowWidget -----------------------------------------------------------------------------

WindowWidget::WindowWidget(Window* owner, Qt::WindowFlags flags) : QWidget(nullptr, flags), owner_(owner) {}

void WindowWidget::closeEvent(QCloseEvent* e) {
    if (!owner_ || owner_->impl().closingByProgram) {
        e->accept();
        return;
    }
    // The close box: the window may refuse.
    e->ignore();
    Window* w = owner_;
    Dispatch([w] {
        if (!w->Event_CancelClose(false)) {
            w->Close();
        }
    });
}

void WindowWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && owner_) {
        Window* w = owner_;
        if (isActiveWindow()) {
            WindowActivated(*w);
            if (ModalWindowActive()) {
                // A window below a modal window came forward (the window manager, a hand-back of
                // the keyboard): the modal window goes over it again, once this event is done.
                QTimer::singleShot(0, this, [w] { KeepModalInFront(w); });
            }
            Dispatch([w] { w->Event_Activate(); });
        } else {
            Dispatch([w] { w->Event_Deactivate(); });
        }
    }
}

void WindowWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (owner_) {
        owner_->impl().LayoutChildren();
        owner_->NotifyResized();
    }
}

void WindowWidget::keyPressEvent(QKeyEvent* e) {
    if (!owner_) {
        return;
    }
    Window* w = owner_;
    bool handled = false;
    std::string key = KeyText(e);
    Dispatch([&] { handled = w->Event_KeyDown(key); });
    if (handled) {
        return;
    }
    // Return pushes the default button and Escape the cancel button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        if (PushButton* pb = DefaultOrCancelButton(*this, e->key() != Qt::Key_Escape)) {
            Dispatch([pb] { pb->Push(); });
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void WindowWidget::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (owner_ && owner_->impl().modalLoop && !isMinimized()) {
        owner_->impl().modalLoop->quit();
    }
}

void WindowWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (owner_ && owner_->impl().desktopPlace) {
        owner_->impl().WatchForFrame();
    }
}

void WindowWidget::paintEvent(QPaintEvent*) {
    if (!owner_) {
        return;
    }
    QPainter p(this);
    if (owner_->impl().design.HasBackColor) {
        Color c = owner_->impl().design.BackColor;
        p.fillRect(rect(), QColor((c >> 16) & 255, (c >> 8) & 255, c & 255));
    }
    if (const auto& b = owner_->impl().backdrop) {
        p.drawImage(0, owner_->impl().MenuBarHeight(), CompositedImage(*b));
    }
}

QPoint WindowWidget::ContentPoint(const QMouseEvent* e) const {
    QPoint p = e->position().toPoint();
    return {p.x(), p.y() - (owner_ ? owner_->impl().MenuBarHeight() : 0)};
}

// Presses that no control took reach the window through the content area.
void WindowWidget::mousePressEvent(QMouseEvent* e) {
    if (!owner_) {
        return;
    }
    Window* w = owner_;
    QPoint p = ContentPoint(e);
    bool take = false;
    Dispatch([&] { take = w->Event_MouseDown(p.x(), p.y()); });
    dragging_ = take;
    e->accept();
}

void WindowWidget::mouseMoveEvent(QMouseEvent* e) {
    if (owner_ && dragging_ && (e->buttons() & Qt::LeftButton)) {
        Window* w = owner_;
        QPoint p = ContentPoint(e);
        Dispatch([&] { w->Event_MouseDrag(p.x(), p.y()); });
    }
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (owner_ && dragging_) {
        dragging_ = false;
        Window* w = owner_;
        QPoint p = ContentPoint(e);
        Dispatch([&] { w->Event_MouseUp(p.x(), p.y()); });
    }
}

// ---- Window::Impl ---------------------------------------------------------------------------

int Window::Impl::MenuBarHeight() const {
    if (!menuBar || menuBar->isHidden()) {
        return 0;
    }
    return menuBar->RowsHeight();
}

void Window::Impl::LayoutChildren() {
    if (!top) {
        return;
    }
    if (menuBar) {
        menuBar->FlowFor(top->width());
    }
    int mb = MenuBarHeight();
    if (menuBar) {
        menuBar->setGeometry(0, 0, top->width(), mb);
    }
    if (content) {
        content->setGeometry(0, mb, top->width(), top->height() - mb);
    }
}

void Window::Impl::SetContentSize(int width, int height) {
    if (!top) {
        return;
    }
    if (menuBar) {
        menuBar->FlowFor(width);
    }
    const int mb = MenuBarHeight();
    const int full = height + mb;
    if (!design.Resizable) {
        top->setFixedSize(width, full);
    } else {
        top->setMinimumSize(design.MinWidth, design.MinHeight + mb);
        top->setMaximumSize(design.MaxWidth, design.MaxHeight + mb);
    }
    QRect g = top->geometry();
    g.setWidth(width);
    g.setHeight(full);
    top->setGeometry(g);
    LayoutChildren();
}

// ---- Window ---------------------------------------------------------------------------------

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() {
    if (impl_->menuBar) {
        impl_->menuBar->RowsChanged = nullptr;
    }
    if (impl_->top) {
        impl_->top->detach();
        impl_->top->hide();
        impl_->top->deleteLater();
    }
}

void Window::ApplyDesign(const WindowDesign& design) {
    DialogWatch::Install();
    impl_->design = design;
    auto* top = new WindowWidget(this, FlagsFor(design));
    impl_->top = top;
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    top->setWindowTitle(QString::fromStdString(design.Title) + "[*]");
    if (design.MenuBar) {
        auto* bar = new WrappingMenuBar(top);
        impl_->menuBar = bar;
        bar->FlowFor(design.Width);
        MenuSystem::AttachView(bar, design.MenuBar);
        bar->setVisible(design.MenuBarVisible);
        // A title that comes or goes may change the rows: the content keeps its size.
        Impl* impl = impl_.get();
        bar->RowsChanged = [impl](int oldRowsHeight) {
            if (impl->top && !impl->menuBar->isHidden()) {
                impl->SetContentSize(impl->top->width(), impl->top->height() - oldRowsHeight);
            }
        };
    }
    impl_->content = new QWidget(top);
    impl_->contentWidth = design.Width;
    impl_->contentHeight = design.Height;
    int mb = impl_->MenuBarHeight();
    top->setMinimumSize(design.MinWidth, design.MinHeight + mb);
    top->setMaximumSize(design.MaxWidth, design.MaxHeight + mb);
    if (!design.Resizable) {
        top->setFixedSize(design.Width, design.Height + mb);
    } else {
        top->resize(design.Width, design.Height + mb);
    }
    impl_->LayoutChildren();
}

void Window::Construct() {
    Layout();
    if (!impl_->top) {
        ApplyDesign(WindowDesign{});
    }
    CreateControls();
    OpenWindows().insert(OpenWindows().begin(), shared_from_this());
    AddMenuHandlers();
    for (auto& c : controls_) {
        if (c->Open) {
            Dispatch(c->Open);
        }
    }
    Dispatch([this] { Event_Open(); });
    if (impl_->design.Visible && !impl_->closed && !impl_->hideRequested) {
        // Shown when the event loop next runs, so a window hidden again at once (as start-up
        // does) is never mapped in between.
        ShowLater(0);
    }
}

void Window::ShowLater(int milliseconds) {
    impl_->pendingShow = true;
    std::weak_ptr<Window> weak = weak_from_this();
    QTimer::singleShot(milliseconds, impl_->top, [weak] {
        if (auto w = weak.lock(); w && w->impl_->pendingShow) {
            w->impl_->pendingShow = false;
            w->Show();
        }
    });
}

void Window::NotifyResized() {
    int w = Width(), h = Height();
    if (w == impl_->contentWidth && h == impl_->contentHeight) {
        return;
    }
    int oldW = impl_->contentWidth, oldH = impl_->contentHeight;
    impl_->contentWidth = w;
    impl_->contentHeight = h;
    for (auto& c : controls_) {
        c->WindowResized(oldW, oldH, w, h);
    }
    Dispatch([this] { Event_Resized(); });
}

void Window::RegisterControl(std::shared_ptr<Control> c) {
    controls_.push_back(std::move(c));
}

std::shared_ptr<Timer> Window::AddTimer(const std::string& name) {
    auto t = std::make_shared<Timer>(name);
    timers_.push_back(t);
    return t;
}

Control* Window::ControlNamed(const std::string& name, int index) const {
    for (const auto& c : controls_) {
        if (c->Name() == name && (index < 0 || c->Index() == index)) {
            return c.get();
        }
    }
    return nullptr;
}

int Window::Left() const {
    return impl_->Place().x();
}
int Window::Top() const {
    return impl_->Place().y();
}
int Window::Width() const {
    return impl_->top ? impl_->top->geometry().width() : 0;
}
int Window::Height() const {
    return impl_->top ? impl_->top->geometry().height() - impl_->MenuBarHeight() : 0;
}
int Window::MenuBarHeight() const {
    return impl_->MenuBarHeight();
}

namespace {
// What the X server can place and size: 16-bit positions and sizes. Values from outside (a
// preferences file) beyond them would overflow Qt's rectangle arithmetic.
int Position(int v) {
    return std::clamp(v, -32768, 32767);
}
int Extent(int v) {
    return std::clamp(v, 0, 32767);
}
} // namespace

void Window::SetLeft(int left) {
    impl_->desktopPlace.reset();
    impl_->MoveTo({Position(left), Top()});
}

void Window::SetTop(int top) {
    impl_->desktopPlace.reset();
    impl_->MoveTo({Left(), Position(top)});
}

void Window::PlaceOnDesktop(int left, int top, int desktopWidth, int desktopHeight) {
    PlaceInArea(left, top, 0, 0, desktopWidth, desktopHeight);
}

void Window::PlaceInArea(int left, int top, int areaLeft, int areaTop, int areaWidth, int areaHeight) {
    impl_->desktopPlace = Impl::DesktopPlace{left, top, areaLeft, areaTop, areaWidth, areaHeight};
    if (impl_->FitToDesktop() && impl_->top->isVisible()) {
        impl_->desktopPlace.reset();
    } else if (impl_->top && impl_->top->isVisible()) {
        impl_->WatchForFrame();
    }
}

bool Window::Impl::FitToDesktop() {
    if (!top || !desktopPlace) {
        return false;
    }
    // What the window manager draws around the window, as it says it; nothing until it has
    // framed the window.
    QMargins frame;
    auto* x = X11();
    if (auto said =
            x && top->internalWinId() ? x->processes.FrameExtents(top->internalWinId()) : std::nullopt) {
        frame = QMargins(said->left, said->top, said->right, said->bottom);
    } else if (QWindow* handle = top->windowHandle()) {
        frame = handle->frameMargins();
    }
    // The frame's edge is moved into the area, the window keeps its place inside the frame.
    auto fit = [](std::int64_t at, int before, int size, int areaAt, int area) {
        const std::int64_t high = std::max<std::int64_t>(static_cast<std::int64_t>(area) - size, 0);
        return Position(
            static_cast<int>(std::clamp<std::int64_t>(at - before - areaAt, 0, high) + areaAt + before));
    };
    const DesktopPlace& p = *desktopPlace;
    const QRect g = top->geometry();
    MoveTo({fit(p.left, frame.left(), g.width() + frame.left() + frame.right(), p.areaLeft, p.areaWidth),
            fit(p.top, frame.top(), g.height() + frame.top() + frame.bottom(), p.areaTop, p.areaHeight)});
    return !frame.isNull();
}

void Window::Impl::MoveTo(QPoint place) {
    if (!top) {
        return;
    }
    if (placeWhileHidden && !top->isVisible()) {
        placeWhileHidden = place;
    }
    QRect g = top->geometry();
    g.moveTopLeft(place);
    if (g != top->geometry()) {
        top->setGeometry(g);
    }
}

QPoint Window::Impl::Place() const {
    if (!top) {
        return {};
    }
    if (placeWhileHidden && !top->isVisible()) {
        return *placeWhileHidden;
    }
    return top->geometry().topLeft();
}

QPoint Window::Impl::PlaceNow() const {
    // Qt hears of a move a moment after it: the server knows.
    if (auto* x = X11(); x && top && top->internalWinId()) {
        if (auto where = x->places.Find(top->internalWinId()); where && where->viewable) {
            return {where->x, where->y};
        }
    }
    return top ? top->geometry().topLeft() : QPoint();
}

void Window::Impl::ComeBackInPlace() {
    if (!top || !placeWhileHidden || top->isVisible()) {
        return;
    }
    const QPoint place = *placeWhileHidden;
    placeWhileHidden.reset();
    MoveTo(place);
    auto* x = X11();
    const std::uint64_t id = top->internalWinId();
    if (!x || !id || desktopPlace) {
        return; // a window still to be fitted to its frame is placed by that
    }
    // Withdrawing the window, the window manager puts it back on the root where its frame was:
    // by the frame's width and title bar from its place. Qt may not have heard of that yet (its
    // geometry still says the window is in place, and the move above did nothing), so the server
    // is asked.
    if (auto where = x->places.Find(id);
        where && !where->viewable && (where->x != place.x() || where->y != place.y())) {
        x->places.Move(id, place.x(), place.y());
    }
    if (x->processes.IsWindowManagerRunning()) {
        WatchComingBack(place);
    }
}

void Window::Impl::WatchComingBack(QPoint place) {
    // A window manager that says nothing of its frame (i3 floating a window) may put the frame,
    // not the window, where the window asks to be, and one that withdrew the window late may map
    // it where it left it. Once the manager has framed and mapped the window, the window asks
    // for its place again, once: managers place a window that moves itself by the window's own
    // corner. A window seen in place while the manager has yet to move it inside its frame is
    // watched on: i3 maps the frame with the window at its corner, where the frame was asked.
    constexpr int kGiveUpMs = 5000;
    if (!top) {
        return;
    }
    if (comeBackWatch) {
        delete comeBackWatch.data(); // hidden and shown again before the manager had mapped it
    }
    comingBackTo = place;
    QPointer<WindowWidget> widget = top;
    auto wanted = [](const WindowEventPump::Event& e) {
        using Kind = x11::WindowEvents::Kind;
        return e.kind == Kind::Configure || e.kind == Kind::Map;
    };
    auto asked = std::make_shared<bool>(false);
    auto look = [widget, asked] {
        Window* owner = widget ? widget->owner() : nullptr;
        auto* x = X11();
        if (!owner || !x || !owner->impl().comingBackTo) {
            return true;
        }
        const QPoint want = *owner->impl().comingBackTo;
        auto where = x->places.Find(widget->internalWinId());
        if (!where) {
            return true;
        }
        if (!widget->isVisible() || !where->viewable || !where->framed) {
            return false; // not mapped again yet
        }
        if (where->x == want.x() && where->y == want.y()) {
            return !where->settling; // the manager may still move it inside its frame
        }
        if (!*asked) {
            *asked = true;
            x->places.Move(widget->internalWinId(), want.x(), want.y());
        }
        return false;
    };
    auto end = [widget](const WindowWatch& watch) {
        if (Window* owner = widget ? widget->owner() : nullptr) {
            Impl& impl = owner->impl();
            if (impl.comeBackWatch == &watch) {
                impl.comeBackWatch = nullptr;
                impl.comingBackTo.reset();
            }
        }
    };
    comeBackWatch = new WindowWatch(*top, kGiveUpMs, wanted, look, end);
}

void Window::Impl::WatchForFrame() {
    // The window manager frames a window a moment after it is mapped and says so in the window's
    // frame extents, or moves it (a window without a frame keeps the place fitted by its own
    // edges).
    constexpr int kGiveUpMs = 2000;
    if (!top || frameWatch) {
        return;
    }
    QPointer<WindowWidget> widget = top;
    const std::uint64_t extents = WindowEventPump::Atom("_NET_FRAME_EXTENTS");
    auto wanted = [extents](const WindowEventPump::Event& e) {
        using Kind = x11::WindowEvents::Kind;
        return e.kind == Kind::Configure || (e.kind == Kind::Property && e.property == extents);
    };
    auto look = [widget] {
        Window* owner = widget ? widget->owner() : nullptr;
        return !owner || !widget->isVisible() || !owner->impl().desktopPlace || owner->impl().FitToDesktop();
    };
    auto end = [widget](const WindowWatch& watch) {
        if (Window* owner = widget ? widget->owner() : nullptr) {
            Impl& impl = owner->impl();
            // Hidden meanwhile: shown again, it watches again.
            if (widget->isVisible()) {
                impl.desktopPlace.reset();
            }
            if (impl.frameWatch == &watch) {
                impl.frameWatch = nullptr;
            }
        }
    };
    frameWatch = new WindowWatch(*top, kGiveUpMs, wanted, look, end);
    frameWatch->LookNow(); // the frame may be there already
}

void Window::SetWidth(int width) {
    // A narrower window may wrap the menu titles onto another row: the content keeps its height.
    impl_->SetContentSize(Extent(width), Height());
}

void Window::SetHeight(int height) {
    impl_->SetContentSize(Width(), Extent(height));
}

bool Window::Visible() const {
    return impl_->top && (impl_->top->isVisible() || impl_->pendingShow);
}

void Window::SetVisible(bool visible) {
    if (!impl_->top) {
        return;
    }
    if (visible) {
        if (!impl_->top->isVisible()) {
            Show();
        }
    } else {
        Hide();
    }
}

std::string Window::Title() const {
    return impl_->design.Title;
}

void Window::SetTitle(const std::string& title) {
    impl_->design.Title = title;
    if (impl_->top) {
        impl_->top->setWindowTitle(QString::fromStdString(title) + "[*]");
    }
}

bool Window::MenuBarVisible() const {
    return impl_->design.MenuBarVisible;
}

void Window::SetMenuBarVisible(bool visible) {
    impl_->design.MenuBarVisible = visible;
    if (impl_->menuBar) {
        impl_->menuBar->setVisible(visible);
        impl_->LayoutChildren();
    }
}

bool Window::FullScreen() const {
    return impl_->fullScreen;
}

void Window::SetFullScreen(bool on) {
    impl_->fullScreen = on;
    if (impl_->top) {
        if (on) {
            impl_->top->showFullScreen();
        } else if (impl_->top->isFullScreen()) {
            impl_->top->showNormal();
        }
    }
}

void Window::Show() {
    QWidget* t = impl_->top;
    if (!t || impl_->closed) {
        return;
    }
    if (!impl_->design.TakesKeyboard) {
        // A view comes to the front without the keyboard.
        if (t->isVisible()) {
            t->raise();
        } else {
            ShowKeepingFocus(*this);
        }
        return;
    }
    constexpr int kWithdrawMs = 150;
    if (impl_->hiddenAt.isValid() && impl_->hiddenAt.elapsed() < kWithdrawMs && !t->isVisible()) {
        ShowLater(static_cast<int>(kWithdrawMs - impl_->hiddenAt.elapsed()));
        return;
    }
    impl_->pendingShow = false;
    impl_->shownWithoutKeyboard = false;
    if (impl_->design.Frame != WindowFrame::Overlay) {
        FrontHandBack::Stop(); // the program brings this window forward
        KeyboardReturn::Stop();
    }
    if (!impl_->shownOnce) {
        impl_->shownOnce = true;
        if (impl_->design.Placement != WindowPlacement::Default) {
            if (QScreen* s = QGuiApplication::primaryScreen()) {
                QRect a = s->availableGeometry();
                QRect g = t->geometry();
                g.moveTo(a.x() + (a.width() - g.width()) / 2, a.y() + (a.height() - g.height()) / 3);
                t->setGeometry(g);
            }
        }
    }
    if (t->isMinimized()) {
        t->showNormal();
    }
    impl_->ComeBackInPlace();
    t->show();
    t->raise();
    t->activateWindow();
    if (impl_->design.GrabKeyboard) {
        KeyboardGrab::Take(t);
    }
}

void Window::ShowModal() {
    QWidget* t = impl_->top;
    if (!t || impl_->closed) {
        return;
    }
    if (t->isVisible()) {
        t->hide();
    }
    t->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    NestedLoops::HandlingLevel nested;
    impl_->modalLoop = &loop;
    ++g_modalDepth;
    auto keep = shared_from_this();
    auto& stack = ModalStack();
    stack.push_back(keep);
    // A window opened while a quit waits for the handlers below is answered at once, unseen:
    // shown, it would keep the program running until the user closed it.
    if (const Application* app = TheApplication(); app && app->QuitWaiting()) {
        CancelAsEscape(*this);
    } else {
        // Transient for the window it was opened from, which the window manager then keeps it
        // over, also when that window is brought forward; not for whichever window happens to
        // have the keyboard as it maps (the program may just have asked for its opener).
        Window* opener = ModalOpener(*this);
        QWindow* openerHandle = opener && opener->impl().top ? opener->impl().top->windowHandle() : nullptr;
        t->setProperty(DialogWatch::kOpenerGiven, openerHandle != nullptr);
        if (openerHandle) {
            t->winId();
            t->windowHandle()->setTransientParent(openerHandle);
        }
        Show();
    }
    if (Visible() && !impl_->closed) {
        loop.exec();
    }
    stack.erase(std::remove_if(stack.begin(), stack.end(),
                               [this](const std::weak_ptr<Window>& p) {
                                   const auto w = p.lock();
                                   return !w || w.get() == this;
                               }),
                stack.end());
    --g_modalDepth;
    impl_->modalLoop = nullptr;
    if (impl_->top) {
        impl_->top->setWindowModality(Qt::NonModal);
        impl_->top->setProperty(DialogWatch::kOpenerGiven, false);
    }
}

void Window::Hide() {
    impl_->pendingShow = false;
    impl_->hideRequested = true;
    KeyboardGrab::Release(impl_->top);
    if (impl_->top) {
        if (impl_->top->isVisible()) {
            impl_->hiddenAt.start();
            // A window still coming back is hidden where it was asked back to.
            impl_->placeWhileHidden = impl_->comingBackTo ? *impl_->comingBackTo : impl_->PlaceNow();
        }
        impl_->top->hide();
    }
    if (impl_->modalLoop) {
        impl_->modalLoop->quit();
    }
}

bool Window::IsClosed() const {
    return impl_->closed;
}

void Window::Close() {
    if (impl_->closed) {
        return;
    }
    auto keep = shared_from_this();
    impl_->closed = true;
    if (impl_->modalLoop) {
        impl_->modalLoop->quit();
    }
    // The Close event still sees the timers as they ran: a window may need to finish what its
    // timers were doing (the main window commits a running recording). None of them fires again.
    Dispatch([this] { Event_Close(); });
    for (auto& t : timers_) {
        t->SetMode(0);
    }
    auto& list = OpenWindows();
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    KeyboardGrab::Release(impl_->top);
    if (impl_->top) {
        impl_->closingByProgram = true;
        impl_->top->hide();
    }
    // A handler of this window may be below, waiting in a message or going on after this call:
    // the window lives until it has returned.
    NestedLoops::KeepWhileHandlersRun(keep);
}

void CloseWindowForQuit(Window& w) {
    w.Close();
}

void Window::Refresh(bool) {
    if (impl_->top) {
        impl_->top->update();
    }
}

void Window::UpdateNow() {
    if (impl_->top) {
        impl_->top->repaint();
    }
}

PicturePtr Window::Backdrop() const {
    return impl_->backdrop;
}

void Window::SetBackdrop(PicturePtr picture) {
    impl_->backdrop = std::move(picture);
    if (impl_->top) {
        impl_->top->update();
    }
}

bool Window::CollapsedMBS() const {
    return impl_->top && impl_->top->isMinimized();
}

void Window::SetCollapsedMBS(bool minimized) {
    if (!impl_->top) {
        return;
    }
    if (minimized) {
        impl_->top->showMinimized();
    } else {
        impl_->top->showNormal();
    }
}

void Window::SetModifiedMBS(bool modified) {
    impl_->modified = modified;
    if (impl_->top) {
        impl_->top->setWindowModified(modified);
    }
}

bool Window::ModifiedMBS() const {
    return impl_->modified;
}

void Window::SetIgnoreClicksMBS(bool ignore) {
    if (impl_->top) {
        impl_->top->setWindowFlag(Qt::WindowTransparentForInput, ignore);
    }
}

void Window::SetStaysOnTop(bool on) {
    if (impl_->top) {
        bool vis = impl_->top->isVisible();
        impl_->top->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (vis) {
            impl_->top->show();
        }
    }
}

std::uint64_t Window::Handle() const {
    return impl_->top ? static_cast<std::uint64_t>(impl_->top->winId()) : 0;
}

void Window::AddMenuHandler(const std::string& itemName, std::function<bool()> handler) {
    menuHandlers_[itemName] = std::move(handler);
}

bool Window::HasMenuHandler(const std::string& itemName) const {
    return menuHandlers_.count(itemName) > 0;
}

bool Window::RunMenuHandler(const std::string& itemName) {
    auto it = menuHandlers_.find(itemName);
    if (it == menuHandlers_.end()) {
        return false;
    }
    // A handler may close its window and handle events meanwhile (a long export): the window
    // and the handler itself live until it returns.
    const auto keep = weak_from_this().lock();
    const auto handler = it->second;
    handler();
    return true;
}

} // namespace platform
