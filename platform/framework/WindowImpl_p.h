#pragma once
// Inside the framework only: the Qt widgets behind a window.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/framework/Window.h"
#include "platform/framework/WindowWatch_p.h"

namespace platform {

class WrappingMenuBar;

class WindowWidget : public QWidget {
public:
    WindowWidget(Window* owner, Qt::WindowFlags flags);
    Window* owner() const { return owner_; }
    void detach() { owner_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPoint ContentPoint(const QMouseEvent* e) const;

    Window* owner_;
    bool dragging_ = false; // the window took the press: drag and up events follow
};

struct Window::Impl {
    WindowDesign design;
    QPointer<WindowWidget> top;
    QPointer<QWidget> content;
    QPointer<WrappingMenuBar> menuBar;
    QEventLoop* modalLoop = nullptr;
    bool closed = false;
    bool closingByProgram = false;
    bool shownOnce = false;
    bool fullScreen = false;
    bool modified = false;
    // A show that waits for the event loop, or for the window manager to finish withdrawing the
    // window after a hide: mapping a window again at once can leave it unmapped.
    bool pendingShow = false;
    QElapsedTimer hiddenAt;
    bool hideRequested = false;
    // Last shown by ShowKeepingFocus: the keyboard is not meant to be here.
    bool shownWithoutKeyboard = false;
    int contentWidth = 0;
    int contentHeight = 0;
    PicturePtr backdrop;
    // Where the window was when it was hidden: some window managers, withdrawing a window, put
    // it where its frame was, which would move it by the frame each time it comes back.
    std::optional<QPoint> placeWhileHidden;
    // Where a window that came back is asked to be until the window manager has put it there.
    std::optional<QPoint> comingBackTo;
    QPointer<WindowWatch> comeBackWatch;
    // A place still to be fitted to the window manager's frame (PlaceInArea).
    struct DesktopPlace {
        int left = 0, top = 0, areaLeft = 0, areaTop = 0, areaWidth = 0, areaHeight = 0;
    };
    std::optional<DesktopPlace> desktopPlace;
    QPointer<WindowWatch> frameWatch;

    int MenuBarHeight() const;
    void LayoutChildren();
    // Sizes the window so its content area is this large below the menu bar's rows for that width.
    void SetContentSize(int width, int height);
    // Moves the window to desktopPlace with the frame known now; true when the frame was known.
    bool FitToDesktop();
    // Fits the window to its desktop place once the window manager has framed it.
    void WatchForFrame();
    // Moves the window's top-left corner; a hidden window comes back there.
    void MoveTo(QPoint place);
    // The top-left corner: where the window comes back when it is hidden.
    QPoint Place() const;
    // Before the window is mapped again: back where it was hidden, and kept there while the
    // window manager maps it.
    void ComeBackInPlace();
    // Until the window manager has mapped the window where it was hidden: asks for that place
    // again if the manager put it elsewhere.
    void WatchComingBack(QPoint place);
    // Where the window is now, as the X server has it.
    QPoint PlaceNow() const;
};

// The window that owns a widget, or nil.
Window* WindowOfWidget(QWidget* w);
// The active window of the program, or nil.
Window* FrontWindow();
// The window of the program with this X11 id, or nil; a window never shown has none, and is not
// given one here.
Window* WindowWithHandle(std::uint64_t id);
// True while a window shown with ShowModal is up.
bool ModalWindowActive();
// The innermost window shown with ShowModal comes (back) over the others, unless it is `forward`
// itself; nothing happens while none is up.
void KeepModalInFront(const Window* forward);
// Answers every window shown with ShowModal as Escape does, the innermost first, and closes one
// that Escape leaves up, so that the handlers waiting for them return. Nothing a window holds is
// kept, as with its Cancel.
void CancelModalWindows();
// Closing for quitting: raises the close events and forgets the window.
void CloseWindowForQuit(Window& w);
// Moves a window to the front of the window list.
void WindowActivated(Window& w);

} // namespace platform
