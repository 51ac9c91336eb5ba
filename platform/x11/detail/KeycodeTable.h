#pragma once
// Private to platform/x11: which X keycodes carry each Mac key code, read from the server's
// keyboard map. Immutable once made, so keyboard states can share it.

#include <array>
#include <cstdint>
#include <vector>

namespace platform::x11 {

struct KeycodeTable {
    static constexpr int kMacCodes = 128;
    std::array<std::vector<std::uint8_t>, kMacCodes> keycodes;

    const std::vector<std::uint8_t>* find(int macKeyCode) const {
        if (macKeyCode < 0 || macKeyCode >= kMacCodes) {
            return nullptr;
        }
        return &keycodes[static_cast<std::size_t>(macKeyCode)];
    }
};

} // namespace platform::x11
