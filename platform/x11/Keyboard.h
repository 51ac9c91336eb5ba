#pragma once
// Keyboard polling that works whichever application is in front: each call asks the X server
// which keys are down at this moment (XQueryKeymap), so no key events are needed.
//
// Threads: the thread that owns the X11Display (the GUI thread). The display must outlive this.

#include "KeyboardState.h"

#include <array>
#include <cstdint>
#include <memory>

namespace platform::x11 {

class X11Display;
struct KeycodeTable;

class Keyboard {
public:
    // Reads the keyboard map once; call RefreshMapping when it may have changed.
    explicit Keyboard(X11Display& display);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // All keys at this moment, in one round trip.
    KeyboardState Snapshot();
    // The state of these keys (one bit per X keycode, as XQueryKeymap gives them) on this map.
    KeyboardState StateOf(const std::array<std::uint8_t, 32>& keys) const;

    // One round trip each.
    bool AsyncKeyDown(int macKeyCode);
    bool AsyncCommandKey();
    bool AsyncOptionKey();
    bool AsyncControlKey();
    bool AsyncShiftKey();

    // Reads the server's keyboard map again (after a layout change).
    void RefreshMapping();

private:
    X11Display& display_;
    std::shared_ptr<const KeycodeTable> table_;
};

} // namespace platform::x11
