#pragma once
// The pointer position in global pixels (origin at the root window's top-left corner), read from
// the X server at each call, whichever application is in front.
//
// Threads: the thread that owns the X11Display (the GUI thread). The display must outlive this.

namespace platform::x11 {

class X11Display;

class Pointer {
public:
    struct Position {
        int x = 0;
        int y = 0;
    };

    explicit Pointer(X11Display& display) : display_(display) {}

    // Both coordinates in one round trip.
    Position Get();
    int MouseX() { return Get().x; }
    int MouseY() { return Get().y; }

private:
    X11Display& display_;
};

} // namespace platform::x11
