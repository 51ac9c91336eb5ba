#include "StackingOrder.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace testapp {

std::vector<std::uint64_t> StackingOrder() {
    std::unique_ptr<Display, int (*)(Display*)> dpy(XOpenDisplay(nullptr), XCloseDisplay);
    if (!dpy) {
        return {};
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom list = XInternAtom(dpy.get(), "_NET_CLIENT_LIST_STACKING", False);
    if (XGetWindowProperty(dpy.get(), DefaultRootWindow(dpy.get()), list, 0, 4096, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) != Success ||
        !data) {
        return {};
    }
    std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
    std::vector<std::uint64_t> order;
    if (type == XA_WINDOW && format == 32) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        order.assign(ids, ids + count);
    }
    return order;
}

std::uint64_t ActiveWindow() {
    std::unique_ptr<Display, int (*)(Display*)> dpy(XOpenDisplay(nullptr), XCloseDisplay);
    if (!dpy) {
        return 0;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom active = XInternAtom(dpy.get(), "_NET_ACTIVE_WINDOW", False);
    if (XGetWindowProperty(dpy.get(), DefaultRootWindow(dpy.get()), active, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) != Success ||
        !data) {
        return 0;
    }
    std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
    return type == XA_WINDOW && format == 32 && count == 1 ? *reinterpret_cast<const unsigned long*>(data)
                                                           : 0;
}

std::uint64_t TransientFor(std::uint64_t window) {
    std::unique_ptr<Display, int (*)(Display*)> dpy(XOpenDisplay(nullptr), XCloseDisplay);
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
