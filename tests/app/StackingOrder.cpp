#include "StackingOrder.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace testapp {

namespace {

using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

DisplayPtr Open() {
    return DisplayPtr(XOpenDisplay(nullptr), XCloseDisplay);
}

// The windows listed in a window property of the root window; empty when it is not there.
std::vector<std::uint64_t> RootWindows(const char* property) {
    const DisplayPtr dpy = Open();
    if (!dpy) {
        return {};
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom name = XInternAtom(dpy.get(), property, False);
    if (XGetWindowProperty(dpy.get(), DefaultRootWindow(dpy.get()), name, 0, 4096, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) != Success ||
        !data) {
        return {};
    }
    std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
    std::vector<std::uint64_t> windows;
    if (type == XA_WINDOW && format == 32) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        windows.assign(ids, ids + count);
    }
    return windows;
}

} // namespace

std::vector<std::uint64_t> StackingOrder() {
    return RootWindows("_NET_CLIENT_LIST_STACKING");
}

std::uint64_t ActiveWindow() {
    const auto active = RootWindows("_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

std::uint64_t TransientFor(std::uint64_t window) {
    const DisplayPtr dpy = Open();
    Window parent = 0;
    if (!dpy || !XGetTransientForHint(dpy.get(), static_cast<Window>(window), &parent)) {
        return 0;
    }
    return parent;
}

bool StackedAbove(std::uint64_t upper, std::uint64_t lower) {
    const auto order = StackingOrder();
    const auto u = std::find(order.begin(), order.end(), upper);
    const auto l = std::find(order.begin(), order.end(), lower);
    return u != order.end() && l != order.end() && u > l;
}

} // namespace testapp
