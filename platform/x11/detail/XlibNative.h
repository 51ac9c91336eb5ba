#pragma once
// Private to the implementation files of platform/x11: Xlib's side of an X11Display.

#include "../X11Display.h"

#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform::x11 {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

struct X11Display::Native {
    std::unique_ptr<Display, DisplayCloser> display;
    int screen = 0;
    ::Window root = 0;
    // Written by the error handler, which runs on the thread that called into Xlib.
    unsigned long errorCount = 0;
    std::string lastErrorText;
    std::map<std::string, Atom> atoms;
    // Run once when the connection breaks; `lost` is set from then on.
    std::function<void()> onLost;
    bool lost = false;

    Display* dpy() const { return display.get(); }
    // Why a request for `what` ("a screen grab") failed: the server's error, or that the server
    // has gone.
    std::string whyRefused(const std::string& what) const;
    Atom atom(const std::string& name);
    // The root window's size as the server has it now (it changes when screens are added).
    void rootSize(int& width, int& height);
};

} // namespace platform::x11
