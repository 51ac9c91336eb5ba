#include "WindowEvents.h"

#include "detail/ErrorTrap.h"
#include "detail/XlibNative.h"

namespace platform::x11 {

namespace {

constexpr long kMask = PropertyChangeMask | StructureNotifyMask | FocusChangeMask;

} // namespace

void WindowEvents::Watch(std::uint64_t window) {
    auto& n = display_.native();
    if (window == 0 || n.lost) {
        return;
    }
    ErrorTrap trap(n);
    XSelectInput(n.dpy(), static_cast<::Window>(window), kMask);
    trap.Failed();
}

void WindowEvents::Unwatch(std::uint64_t window) {
    auto& n = display_.native();
    if (window == 0 || n.lost) {
        return;
    }
    ErrorTrap trap(n);
    XSelectInput(n.dpy(), static_cast<::Window>(window), NoEventMask);
    trap.Failed();
}

int WindowEvents::FileDescriptor() const {
    return ConnectionNumber(display_.native().dpy());
}

bool WindowEvents::Queued() const {
    auto& n = display_.native();
    return !n.lost && XEventsQueued(n.dpy(), QueuedAlready) > 0;
}

std::vector<WindowEvents::Event> WindowEvents::Take() {
    auto& n = display_.native();
    std::vector<Event> events;
    // XPending reads what the socket holds without blocking; after a break it returns 0.
    while (!n.lost && XPending(n.dpy()) > 0) {
        XEvent e;
        XNextEvent(n.dpy(), &e);
        Event out;
        out.window = e.xany.window;
        switch (e.type) {
        case PropertyNotify:
            out.kind = Kind::Property;
            out.property = e.xproperty.atom;
            break;
        case FocusIn:
        case FocusOut:
            out.kind = Kind::Focus;
            break;
        case ConfigureNotify:
            out.kind = Kind::Configure;
            out.window = e.xconfigure.window;
            break;
        case MapNotify:
            out.kind = Kind::Map;
            out.window = e.xmap.window;
            break;
        case UnmapNotify:
            out.kind = Kind::Unmap;
            out.window = e.xunmap.window;
            break;
        case DestroyNotify:
            out.kind = Kind::Destroy;
            out.window = e.xdestroywindow.window;
            break;
        default:
            continue; // reparenting, gravity, circulation
        }
        events.push_back(out);
    }
    return events;
}

std::uint64_t WindowEvents::Atom(const std::string& name) {
    return display_.native().atom(name);
}

} // namespace platform::x11
