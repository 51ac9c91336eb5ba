#pragma once
// Inside the framework only: the Qt widgets behind a window.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/framework/Window.h"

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
    // A place on the desktop still to be fitted to the window manager's frame (PlaceOnDesktop).
    struct DesktopPlace {
        int left = 0, top = 0, desktopWidth = 0, desktopHeight = 0;
    };
    std::optional<DesktopPlace> desktopPlace;
    QPointer<QTimer> frameWatch;

    int MenuBarHeight() const;
    void LayoutChildren();
    // Sizes the window so its content area is this large below the menu bar's rows for that width.
    void SetContentSize(int width, int height);
    // Moves the window to desktopPlace with the frame known now; true when the frame was known.
    bool FitToDesktop();
    // Fits the window to its desktop place once the window manager has framed it.
    void WatchForFrame();
};

// The window that owns a widget, or nil.
Window* WindowOfWidget(QWidget* w);
// The active window of the program, or nil.
Window* FrontWindow();
// True while a window shown with ShowModal is up.
bool ModalWindowActive();
// Closing for quitting: raises the close events and forgets the window.
void CloseWindowForQuit(Window& w);
// Moves a window to the front of the window list.
void WindowActivated(Window& w);

} // namespace platform
