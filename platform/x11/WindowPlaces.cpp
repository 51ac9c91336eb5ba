#include "WindowPlaces.h"

#include "detail/ErrorTrap.h"
#include "detail/XlibNative.h"

#include <memory>

namespace platform::x11 {

namespace {

struct XFreeDeleter {
    void operator()(::Window* p) const { XFree(p); }
};

// The window's parent; nothing when it has gone.
std::optional<::Window> parentOf(X11Display::Native& n, ::Window window) {
    ::Window root = 0, parent = 0;
    ::Window* raw = nullptr;
    unsigned int count = 0;
    ErrorTrap trap(n);
    const Status ok = XQueryTree(n.dpy(), window, &root, &parent, &raw, &count);
    std::unique_ptr<::Window, XFreeDeleter> children(raw);
    if (trap.Failed() || !ok) {
        return std::nullopt;
    }
    return parent;
}

} // namespace

std::optional<WindowPlaces::Where> WindowPlaces::Find(std::uint64_t window) {
    auto& n = display_.native();
    if (window == 0 || n.lost) {
        return std::nullopt;
    }
    const auto own = static_cast<::Window>(window);
    Where where;
    ::Window child = 0;
    {
        ErrorTrap trap(n);
        const Bool ok = XTranslateCoordinates(n.dpy(), own, n.root, 0, 0, &where.x, &where.y, &child);
        if (trap.Failed() || !ok) {
            return std::nullopt;
        }
    }
    // Up to the child of the root: the frame, or the window itself.
    ::Window top = own;
    for (int depth = 0; depth < 16; ++depth) {
        auto parent = parentOf(n, top);
        if (!parent) {
            return std::nullopt;
        }
        if (*parent == n.root || *parent == 0) {
            break;
        }
        top = *parent;
    }
    where.framed = top != own;
    XWindowAttributes attributes;
    ErrorTrap trap(n);
    const Status ok = XGetWindowAttributes(n.dpy(), top, &attributes);
    if (trap.Failed() || !ok) {
        return std::nullopt;
    }
    // A child of the root: its place is on the root, its border outside it.
    where.frameX = attributes.x;
    where.frameY = attributes.y;
    XWindowAttributes ownAttributes;
    const Status ownOk = XGetWindowAttributes(n.dpy(), own, &ownAttributes);
    if (trap.Failed() || !ownOk) {
        return std::nullopt;
    }
    where.viewable = ownAttributes.map_state == IsViewable;
    if (where.framed) {
        // The window's outer corner at the frame's inner one; sizes with the window's border.
        const int inset = attributes.border_width + ownAttributes.border_width;
        const bool atCorner = where.x == where.frameX + inset && where.y == where.frameY + inset;
        const int width = ownAttributes.width + 2 * ownAttributes.border_width;
        const int height = ownAttributes.height + 2 * ownAttributes.border_width;
        where.settling = atCorner && (attributes.width > width || attributes.height > height);
    }
    return where;
}

bool WindowPlaces::Move(std::uint64_t window, int x, int y) {
    auto& n = display_.native();
    if (window == 0 || n.lost) {
        return false;
    }
    ErrorTrap trap(n);
    XMoveWindow(n.dpy(), static_cast<::Window>(window), x, y);
    return !trap.Failed(); // a round trip: the server has it
}

} // namespace platform::x11
