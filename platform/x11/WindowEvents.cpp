#include "WindowEvents.h"

#include "detail/ErrorTrap.h"
#include "detail/XlibNative.h"

namespace platform::x11 {

namespace {

constexpr long kMask = PropertyChangeMask | StructureNotifyMask | FocusChangeMask;
// Requests to the window manager are sent to the root for those who watch its children: the
// children's own changes come with them and are passed on under the child.
constexpr long kRootMask = kMask | SubstructureNotifyMask;

} // namespace

void WindowEvents::Watch(std::uint64_t window) {
    auto& n = display_.native();
    if (window == 0 || n.lost) {
        return;
    }
    ErrorTrap trap(n);
    XSelectInput(n.dpy(), static_cast<::Window>(window), window == n.root ? kRootMask : kMask);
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
        out.serial = e.xany.serial;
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
        case ClientMessage:
            // The connection owns no window: a message comes only from watching the root.
            out.kind = Kind::Request;
            out.window = n.root;
            out.subject = e.xclient.window;
            out.property = e.xclient.message_type;
            if (e.xclient.format == 32) {
                for (int i = 0; i < 5; ++i) {
                    out.data[static_cast<std::size_t>(i)] = e.xclient.data.l[i];
                }
            }
            break;
        default:
            continue; // reparenting, gravity, circulation, creation
        }
        events.push_back(out);
    }
    return events;
}

std::uint64_t WindowEvents::Atom(const std::string& name) {
    return display_.native().atom(name);
}

} // namespace platform::x11
