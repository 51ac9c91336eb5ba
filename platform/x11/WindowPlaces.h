#pragma once
// Where top-level windows are as the X server has them now, their window manager's frame
// included, and asking for them elsewhere. A toolkit hears of a window's moves through events
// that may still be on their way; these calls ask the server.
//
// Threads: the thread that owns the X11Display (the GUI thread). The display must outlive this.

#include <cstdint>
#include <optional>

namespace platform::x11 {

class X11Display;

class WindowPlaces {
public:
    explicit WindowPlaces(X11Display& display) : display_(display) {}

    struct Where {
        int x = 0, y = 0;           // the window's own top-left, on the root
        int frameX = 0, frameY = 0; // its frame's (the ancestor that is a child of the root), or
                                    // its own when the window is a child of the root
        bool framed = false;        // a window manager has put it in a frame
        bool viewable = false;      // mapped, and its frame too
        // Framed, but at the top-left corner of a frame larger than itself: a manager that draws
        // a border or a title has yet to move the window inside its frame (i3 maps the frame a
        // moment before it does that).
        bool settling = false;
    };
    // Nothing for a window that has gone, or with no connection.
    std::optional<Where> Find(std::uint64_t window);

    // Asks for the window's own top-left at (x, y) on the root: a window manager that manages it
    // decides, and does so after this returns. The server has the request when this returns;
    // false for a window that has gone.
    bool Move(std::uint64_t window, int x, int y);

private:
    X11Display& display_;
};

} // namespace platform::x11
