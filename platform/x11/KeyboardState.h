#pragma once
// The keys held at one moment, read in one round trip to the X server. Lets a caller test several
// keys (the four modifiers of a combination, twelve function keys) at the cost of one query.
// A plain value: copy it, keep it, read it from any thread.

#include <array>
#include <cstdint>
#include <memory>

namespace platform::x11 {

struct KeycodeTable;

class KeyboardState {
public:
    KeyboardState(std::array<std::uint8_t, 32> keys, std::shared_ptr<const KeycodeTable> table);

    // Whether a key with this Mac virtual key code is down; false for codes the keyboard lacks.
    bool KeyDown(int macKeyCode) const;
    // Command = Ctrl, Option = Alt, Control = Super, Shift = Shift; either side counts.
    bool CommandKey() const;
    bool OptionKey() const;
    bool ControlKey() const;
    bool ShiftKey() const;
    // The raw state of one X keycode (8..255).
    bool KeycodeDown(int keycode) const;

private:
    std::array<std::uint8_t, 32> keys_;
    std::shared_ptr<const KeycodeTable> table_;
};

} // namespace platform::x11
