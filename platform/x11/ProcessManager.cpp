#include "ProcessManager.h"

#include "detail/ErrorTrap.h"
#include "detail/XlibNative.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <memory>
#include <optional>
#include <vector>

namespace platform::x11 {

namespace {

// Requests sent and not yet seen come back that are remembered; more are never watched for.
constexpr std::size_t kSentKept = 16;

struct XFreeDeleter {
    void operator()(unsigned char* p) const { XFree(p); }
};

// The values of a 32-bit property of type `type` on `window`; empty when it is missing, of another
// type, or the window has gone.
std::vector<unsigned long> readProperty(X11Display::Native& n, ::Window window, Atom property, Atom type) {
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    ErrorTrap trap(n);
    int status = XGetWindowProperty(n.dpy(), window, property, 0, 1024, False, type, &actualType,
                                    &actualFormat, &count, &after, &raw);
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (trap.Failed() || status != Success || actualType != type || actualFormat != 32 || !data) {
        return {};
    }
    // Xlib hands 32-bit items as longs.
    const auto* items = reinterpret_cast<const unsigned long*>(data.get());
    return {items, items + count};
}

std::optional<::Window> readWindow(X11Display::Native& n, ::Window window, const char* property) {
    auto values = readProperty(n, window, n.atom(property), XA_WINDOW);
    if (values.empty()) {
        return std::nullopt;
    }
    return static_cast<::Window>(values.front());
}

bool supportsActiveWindow(X11Display::Native& n) {
    Atom wanted = n.atom("_NET_ACTIVE_WINDOW");
    for (unsigned long atom : readProperty(n, n.root, n.atom("_NET_SUPPORTED"), XA_ATOM)) {
        if (atom == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace

bool ProcessManager::WindowExists(std::uint64_t window) {
    if (window == 0) {
        return false;
    }
    auto& n = display_.native();
    XWindowAttributes attributes;
    ErrorTrap trap(n);
    Status ok = XGetWindowAttributes(n.dpy(), static_cast<::Window>(window), &attributes);
    return !trap.Failed() && ok;
}

bool ProcessManager::IsWindowManagerRunning() {
    auto& n = display_.native();
    auto check = readWindow(n, n.root, "_NET_SUPPORTING_WM_CHECK");
    if (!check || *check == 0) {
        return false;
    }
    // A window manager that has died leaves the root's property behind; its check window goes
    // with it, or names itself only while it lives.
    auto self = readWindow(n, *check, "_NET_SUPPORTING_WM_CHECK");
    return self && *self == *check;
}

std::uint64_t ProcessManager::GetFrontProcess() {
    auto& n = display_.native();
    auto active = readWindow(n, n.root, "_NET_ACTIVE_WINDOW");
    return active ? *active : 0;
}

bool ProcessManager::SetFrontProcess(std::uint64_t window) {
    if (!WindowExists(window)) {
        return false;
    }
    auto& n = display_.native();
    auto target = static_cast<::Window>(window);
    ErrorTrap trap(n);
    if (IsWindowManagerRunning() && supportsActiveWindow(n)) {
        const Atom active = n.atom("_NET_ACTIVE_WINDOW");
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.serial = 0;
        event.xclient.send_event = True;
        event.xclient.display = n.dpy();
        event.xclient.window = target;
        event.xclient.message_type = active;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // source indication: a pager, which window managers obey
        event.xclient.data.l[1] = CurrentTime;
        event.xclient.data.l[2] = 0;
        // The message comes back to this connection with the number of the request that sent it.
        if (sent_.size() >= kSentKept) {
            sent_.erase(sent_.begin());
        }
        sent_.push_back({window, XNextRequest(n.dpy())});
        XSendEvent(n.dpy(), n.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(n.dpy(), target);
        // Fails (harmlessly, caught by the trap) when the window is not viewable.
        XSetInputFocus(n.dpy(), target, RevertToParent, CurrentTime);
    }
    trap.Failed();
    return true;
}

bool ProcessManager::IsOwnRequest(std::uint64_t window, unsigned long serial) {
    // Requests arrive in the order the server carried them out: one sent before this one that has
    // not come back never will (nobody watched the root then).
    while (!sent_.empty() && sent_.front().serial < serial) {
        sent_.erase(sent_.begin());
    }
    // Another program's request carried out between ours and our next one bears the same number,
    // but comes after ours.
    if (!sent_.empty() && sent_.front().serial == serial && sent_.front().window == window) {
        sent_.erase(sent_.begin());
        return true;
    }
    return false;
}

std::uint64_t ProcessManager::KeyboardFocus() {
    auto& n = display_.native();
    ::Window focus = None;
    int revert = 0;
    ErrorTrap trap(n);
    XGetInputFocus(n.dpy(), &focus, &revert);
    if (trap.Failed() || focus == None || focus == PointerRoot || focus == n.root) {
        return 0;
    }
    return focus;
}

bool ProcessManager::FocusIsIn(std::uint64_t window) {
    auto& n = display_.native();
    auto target = static_cast<::Window>(window);
    // Up from the focus to the root: the focus may be on a window inside the one asked about.
    for (::Window w = static_cast<::Window>(KeyboardFocus()); w != None && w != n.root;) {
        if (w == target) {
            return true;
        }
        ::Window root = None, parent = None;
        ::Window* children = nullptr;
        unsigned int count = 0;
        ErrorTrap trap(n);
        Status ok = XQueryTree(n.dpy(), w, &root, &parent, &children, &count);
        if (children) {
            XFree(children);
        }
        if (trap.Failed() || !ok) {
            return false;
        }
        w = parent;
    }
    return false;
}

bool ProcessManager::GiveInputFocus(std::uint64_t window) {
    auto& n = display_.native();
    auto target = static_cast<::Window>(window);
    XWindowAttributes attributes;
    ErrorTrap trap(n);
    if (!XGetWindowAttributes(n.dpy(), target, &attributes) || attributes.map_state != IsViewable) {
        trap.Failed();
        return false;
    }
    XSetInputFocus(n.dpy(), target, RevertToParent, CurrentTime);
    return !trap.Failed();
}

long ProcessManager::CurrentDesktop() {
    auto& n = display_.native();
    auto values = readProperty(n, n.root, n.atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL);
    return values.empty() ? -1 : static_cast<long>(values.front());
}

bool ProcessManager::IsPutAway(std::uint64_t window) {
    auto& n = display_.native();
    auto target = static_cast<::Window>(window);
    XWindowAttributes attributes;
    {
        ErrorTrap trap(n);
        if (!XGetWindowAttributes(n.dpy(), target, &attributes) || trap.Failed()) {
            return true;
        }
    }
    if (attributes.map_state != IsViewable) {
        return true;
    }
    const Atom wmState = n.atom("WM_STATE");
    auto state = readProperty(n, target, wmState, wmState);
    if (!state.empty() && state.front() == IconicState) {
        return true;
    }
    const Atom hidden = n.atom("_NET_WM_STATE_HIDDEN");
    for (unsigned long atom : readProperty(n, target, n.atom("_NET_WM_STATE"), XA_ATOM)) {
        if (atom == hidden) {
            return true;
        }
    }
    return false;
}

std::optional<ProcessManager::Extents> ProcessManager::FrameExtents(std::uint64_t window) {
    auto& n = display_.native();
    auto values = readProperty(n, static_cast<::Window>(window), n.atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
    if (values.size() < 4) {
        return std::nullopt;
    }
    return Extents{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                   static_cast<int>(values[3])};
}

} // namespace platform::x11
