#pragma once
// Every state the keyboard went through between two readings, so that a reading made late (a
// busy machine, a long pass of the event loop) still sees keys that were held and let go
// meanwhile. The key presses and releases come as raw key events of the X Input extension, which
// the server sends whichever program has the keyboard and also during a grab; they are read on a
// connection of the trail's own, in order with a query of the keyboard, so each reading ends with
// the state the server has at that moment. Without the extension, or once the connection has
// broken, a reading gives the state now only, as a plain poll would.
//
// Threads: the thread that owns the Keyboard (the GUI thread). The keyboard must outlive this.

#include "KeyboardState.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::x11 {

class Keyboard;
class X11Display;

class KeyboardTrail {
public:
    // Opens a connection of its own to the display `keyboard` reads (`displayName`) and starts
    // listening. Never throws: without a connection or the extension it falls back to `keyboard`.
    KeyboardTrail(const std::string& displayName, Keyboard& keyboard);
    ~KeyboardTrail();
    KeyboardTrail(const KeyboardTrail&) = delete;
    KeyboardTrail& operator=(const KeyboardTrail&) = delete;

    // The states since the last call (since the trail was made, the first time), oldest first,
    // one for each key that went down or up; the state now always last.
    std::vector<KeyboardState> Take();

    // The keys down now, in one round trip on the trail's connection (as Keyboard::Snapshot
    // gives them, without the extension). The changes before it stay for the next Take.
    KeyboardState Read();
    // As Take, up to the last Read instead of a reading made now: a poll that has read the keys
    // takes the states up to that reading without asking the server again. Take itself, after
    // no Read since the last call.
    std::vector<KeyboardState> TakeToLastRead();

    // Whether key events are heard; false when the states since the last call cannot be known.
    bool Listening() const;

    // Requests sent on the trail's own connection since it was opened (0 without one).
    unsigned long RequestsSent() const;

private:
    struct Change {
        unsigned long serial;
        int keycode;
        bool down;
    };
    void ReadEvents();

    Keyboard& keyboard_;
    std::unique_ptr<X11Display> own_;
    int opcode_ = -1;
    std::array<std::uint8_t, 32> last_{};
    // The last Read not yet taken: its state, and its keys and the number of its query when the
    // trail heard the events before it.
    std::optional<KeyboardState> readState_;
    std::optional<std::array<std::uint8_t, 32>> read_;
    unsigned long readQuery_ = 0;
    // Key changes read in, in the server's order, not yet part of a reading.
    std::deque<Change> changes_;
};

} // namespace platform::x11
