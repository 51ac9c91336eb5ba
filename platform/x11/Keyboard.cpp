#include "Keyboard.h"

#include "MacKeyCodes.h"
#include "detail/KeycodeTable.h"
#include "detail/XlibNative.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <unordered_map>

namespace platform::x11 {

namespace {

struct XFreeDeleter {
    void operator()(void* p) const { XFree(p); }
};

// Builds the table from the server's core keyboard map. Only the first two symbols of each key
// (unshifted and shifted of the first group) count, so a symbol reachable through some exotic
// level elsewhere does not make a second key answer for it.
std::shared_ptr<const KeycodeTable> readTable(Display* dpy) {
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(dpy, &minCode, &maxCode);
    int perCode = 0;
    std::unique_ptr<KeySym, XFreeDeleter> map(
        XGetKeyboardMapping(dpy, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode));
    auto table = std::make_shared<KeycodeTable>();
    if (!map) {
        return table;
    }
    std::unordered_map<KeySym, std::vector<std::uint8_t>> bySym;
    for (int code = minCode; code <= maxCode; ++code) {
        for (int level = 0; level < std::min(perCode, 2); ++level) {
            KeySym sym = map.get()[(code - minCode) * perCode + level];
            if (sym != NoSymbol) {
                bySym[sym].push_back(static_cast<std::uint8_t>(code));
            }
        }
    }
    for (int mac = 0; mac < KeycodeTable::kMacCodes; ++mac) {
        auto& codes = table->keycodes[static_cast<std::size_t>(mac)];
        for (unsigned long sym : KeysymsForMacKeyCode(mac)) {
            auto it = bySym.find(sym);
            if (it != bySym.end()) {
                codes.insert(codes.end(), it->second.begin(), it->second.end());
            }
        }
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    }
    return table;
}

} // namespace

Keyboard::Keyboard(X11Display& display) : display_(display) {
    RefreshMapping();
}

Keyboard::~Keyboard() = default;

void Keyboard::RefreshMapping() {
    table_ = readTable(display_.native().dpy());
}

KeyboardState Keyboard::Snapshot() {
    char keys[32] = {};
    XQueryKeymap(display_.native().dpy(), keys);
    std::array<std::uint8_t, 32> bits{};
    std::copy(std::begin(keys), std::end(keys), bits.begin());
    return StateOf(bits);
}

KeyboardState Keyboard::StateOf(const std::array<std::uint8_t, 32>& keys) const {
    return KeyboardState(keys, table_);
}

bool Keyboard::AsyncKeyDown(int macKeyCode) {
    return Snapshot().KeyDown(macKeyCode);
}

bool Keyboard::AsyncCommandKey() {
    return Snapshot().CommandKey();
}

bool Keyboard::AsyncOptionKey() {
    return Snapshot().OptionKey();
}

bool Keyboard::AsyncControlKey() {
    return Snapshot().ControlKey();
}

bool Keyboard::AsyncShiftKey() {
    return Snapshot().ShiftKey();
}

} // namespace platform::x11
