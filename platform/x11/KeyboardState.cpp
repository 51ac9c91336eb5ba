#include "KeyboardState.h"

#include "MacKeyCodes.h"
#include "detail/KeycodeTable.h"

namespace platform::x11 {

KeyboardState::KeyboardState(std::array<std::uint8_t, 32> keys, std::shared_ptr<const KeycodeTable> table)
    : keys_(keys), table_(std::move(table)) {}

bool KeyboardState::KeycodeDown(int keycode) const {
    if (keycode < 0 || keycode > 255) {
        return false;
    }
    return (keys_[static_cast<std::size_t>(keycode / 8)] >> (keycode % 8)) & 1;
}

bool KeyboardState::KeyDown(int macKeyCode) const {
    const auto* codes = table_ ? table_->find(macKeyCode) : nullptr;
    if (!codes) {
        return false;
    }
    for (std::uint8_t code : *codes) {
        if (KeycodeDown(code)) {
            return true;
        }
    }
    return false;
}

bool KeyboardState::CommandKey() const {
    return KeyDown(MacKey::Command) || KeyDown(MacKey::RightCommand);
}

bool KeyboardState::OptionKey() const {
    return KeyDown(MacKey::Option) || KeyDown(MacKey::RightOption);
}

bool KeyboardState::ControlKey() const {
    return KeyDown(MacKey::Control) || KeyDown(MacKey::RightControl);
}

bool KeyboardState::ShiftKey() const {
    return KeyDown(MacKey::Shift) || KeyDown(MacKey::RightShift);
}

} // namespace platform::x11
