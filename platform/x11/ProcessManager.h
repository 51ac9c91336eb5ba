#pragma once
// The front application, told through the window manager's EWMH hints. A "process serial number"
// here is the X11 id of a top-level window (an 8-byte value): the front process is the active
// window, and bringing a process to the front activates its window. Our own number is the id of
// one of our top-level windows, which the caller knows.
//
// Without a window manager, or with a window that has gone, the calls do nothing harmful.
//
// Threads: the thread that owns the X11Display (the GUI thread). The display must outlive this.

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::x11 {

class X11Display;

class ProcessManager {
public:
    explicit ProcessManager(X11Display& display) : display_(display) {}

    // The active window from _NET_ACTIVE_WINDOW; 0 when there is none or no window manager says.
    std::uint64_t GetFrontProcess();

    // Asks the window manager to activate `window` (a _NET_ACTIVE_WINDOW message, as a pager or
    // task bar sends it); without an EWMH window manager, raises it and gives it the keyboard
    // focus. Returns false, having done nothing, for 0 or a window that does not exist.
    bool SetFrontProcess(std::uint64_t window);
    // Whether the request to activate `window` that a watcher of the root received with `serial`
    // (WindowEvents::Event) is one SetFrontProcess sent: the server hands it to every watcher, as
    // it does a task bar's. Each is told once; asked in the order the requests arrive.
    bool IsOwnRequest(std::uint64_t window, unsigned long serial);

    // Whether an EWMH window manager runs (its _NET_SUPPORTING_WM_CHECK window exists).
    bool IsWindowManagerRunning();

    // Whether a window with this id exists now.
    bool WindowExists(std::uint64_t window);

    // The window that has the X keyboard focus: where the keys go, whatever the window manager
    // names active. 0 for none, the root window or the window under the pointer.
    std::uint64_t KeyboardFocus();
    // Whether the keyboard focus is on `window` or inside it.
    bool FocusIsIn(std::uint64_t window);
    // Gives `window` the keyboard focus directly, for when the window manager names it active
    // but the focus stayed elsewhere. False when it is not viewable or has gone.
    bool GiveInputFocus(std::uint64_t window);

    // The desktop shown now (_NET_CURRENT_DESKTOP); -1 when no window manager says.
    long CurrentDesktop();
    // Whether the user put `window` away: minimised (WM_STATE iconic, or the manager's hidden
    // state) or no longer mapped. True for a window that has gone.
    bool IsPutAway(std::uint64_t window);

    // What the window manager draws around `window` (_NET_FRAME_EXTENTS); nothing until it says.
    struct Extents {
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    std::optional<Extents> FrameExtents(std::uint64_t window);

private:
    X11Display& display_;
    // The requests SetFrontProcess sent and has not yet seen come back: the window and the
    // request's number.
    struct Sent {
        std::uint64_t window;
        unsigned long serial;
    };
    std::vector<Sent> sent_;
};

} // namespace platform::x11
