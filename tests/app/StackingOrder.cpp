#include "StackingOrder.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <utility>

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

// The managed windows ordered as the X server stacks their frames (the root's children, bottom
// first), for a window manager that keeps no stacking list (xfwm4). A window that has gone
// meanwhile is left out.
std::vector<std::uint64_t> StackedFrames(std::vector<std::uint64_t> clients) {
    const DisplayPtr dpy = Open();
    if (!dpy || clients.empty()) {
        return {};
    }
    // A window that has gone is an error of this connection only, not the end of the test.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Window root = DefaultRootWindow(dpy.get());
    // The child of the root that holds a window (its frame, or the window itself); 0 when gone.
    auto frameOf = [&](Window w) -> Window {
        for (int hops = 0; hops < 64; ++hops) {
            Window r = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(dpy.get(), w, &r, &parent, &children, &n)) {
                return 0;
            }
            if (children) {
                XFree(children);
            }
            if (parent == root || parent == 0) {
                return w;
            }
            w = parent;
        }
        return 0;
    };
    std::vector<std::pair<long, std::uint64_t>> placed;
    Window r = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(dpy.get(), root, &r, &parent, &children, &n)) {
        std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
        const std::vector<Window> frames(children, children + (children ? n : 0));
        for (const std::uint64_t client : clients) {
            const auto at = std::find(frames.begin(), frames.end(), frameOf(static_cast<Window>(client)));
            placed.emplace_back(at == frames.end() ? -1 : at - frames.begin(), client);
        }
    }
    XSync(dpy.get(), False);
    XSetErrorHandler(previous);
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::uint64_t> order;
    for (const auto& [at, client] : placed) {
        if (at >= 0) {
            order.push_back(client);
        }
    }
    return order;
}

} // namespace

std::vector<std::uint64_t> StackingOrder() {
    auto order = RootWindows("_NET_CLIENT_LIST_STACKING");
    return order.empty() ? StackedFrames(RootWindows("_NET_CLIENT_LIST")) : order;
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
