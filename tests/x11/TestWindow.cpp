/*
 * Opens a private X connection per window and creates a window of one background colour, returning
 * only after the server has exposed it. Connection keeps Xlib out of the header, and its deleter
 * closes the display when the TestWindow goes. Each later change ends with XSync, so the server
 * has handled it before the test looks. alive_ guards destroy(), so the destructor can run after
 * an explicit destroy without destroying twice.
 */
#include "TestWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

struct TestWindow::Connection {
    struct Closer {
        void operator()(Display* d) const { XCloseDisplay(d); }
    };
    explicit Connection(Display* d) : display(d) {}
    std::unique_ptr<Display, Closer> display;
};

TestWindow::TestWindow(int x, int y, int width, int height, std::uint32_t rgb, bool overrideRedirect,
                       const char* displayName)
    : connection_(std::make_unique<Connection>(XOpenDisplay(displayName))) {
    Display* dpy = connection_->display.get();
    // If this throws, connection_ is already built and is released; unique_ptr skips the deleter
    // for a null display.
    if (!dpy) {
        throw std::runtime_error("no X display");
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel = rgb; // a 24-bit TrueColor screen takes 0xRRGGBB as it is
    attributes.override_redirect = overrideRedirect ? True : False;
    // ExposureMask is what lets the wait below end.
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    Window window =
        XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
    id_ = window;
    XSizeHints hints{};
    // Marks position and size as user-specified, which window managers take as where to place the
    // window.
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints(dpy, window, &hints);
    XStoreName(dpy, window, "tillowen x11 test");
    XMapRaised(dpy, window);
    // Mapped and painted once the first Expose arrives.
    XEvent event;
    do {
        XNextEvent(dpy, &event);
    } while (event.type != Expose);
    XSync(dpy, False);
}

TestWindow::~TestWindow() {
    destroy();
}

void TestWindow::destroy() {
    if (alive_) {
        Display* dpy = connection_->display.get();
        XDestroyWindow(dpy, static_cast<Window>(id_));
        XSync(dpy, False);
        alive_ = false;
    }
}

void TestWindow::reparent(std::uint64_t parent, int x, int y) {
    Display* dpy = connection_->display.get();
    XReparentWindow(dpy, static_cast<Window>(id_), static_cast<Window>(parent), x, y);
    XSync(dpy, False);
}

void TestWindow::move(int x, int y) {
    Display* dpy = connection_->display.get();
    XMoveWindow(dpy, static_cast<Window>(id_), x, y);
    XSync(dpy, False);
}

std::uint64_t TestWindow::focus() const {
    Window focus = 0;
    int revert = 0;
    // The revert mode is filled in but dropped.
    XGetInputFocus(connection_->display.get(), &focus, &revert);
    return focus;
}
