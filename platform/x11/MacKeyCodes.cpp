#include "MacKeyCodes.h"

#include <X11/keysym.h>

#include <array>

namespace platform::x11 {

namespace {

struct Entry {
    unsigned long keysym;
    int mac;
    bool primary; // names the key itself (used to find it in the keyboard map)
};

// clang-format off
constexpr std::array kTable{
    // Letters: the lower case names the key; the upper case comes with Shift.
    Entry{XK_a, 0, true},  Entry{XK_s, 1, true},  Entry{XK_d, 2, true},  Entry{XK_f, 3, true},
    Entry{XK_h, 4, true},  Entry{XK_g, 5, true},  Entry{XK_z, 6, true},  Entry{XK_x, 7, true},
    Entry{XK_c, 8, true},  Entry{XK_v, 9, true},  Entry{XK_b, 11, true}, Entry{XK_q, 12, true},
    Entry{XK_w, 13, true}, Entry{XK_e, 14, true}, Entry{XK_r, 15, true}, Entry{XK_y, 16, true},
    Entry{XK_t, 17, true}, Entry{XK_o, 31, true}, Entry{XK_u, 32, true}, Entry{XK_i, 34, true},
    Entry{XK_p, 35, true}, Entry{XK_l, 37, true}, Entry{XK_j, 38, true}, Entry{XK_k, 40, true},
    Entry{XK_n, 45, true}, Entry{XK_m, 46, true},
    Entry{XK_A, 0, false},  Entry{XK_S, 1, false},  Entry{XK_D, 2, false},  Entry{XK_F, 3, false},
    Entry{XK_H, 4, false},  Entry{XK_G, 5, false},  Entry{XK_Z, 6, false},  Entry{XK_X, 7, false},
    Entry{XK_C, 8, false},  Entry{XK_V, 9, false},  Entry{XK_B, 11, false}, Entry{XK_Q, 12, false},
    Entry{XK_W, 13, false}, Entry{XK_E, 14, false}, Entry{XK_R, 15, false}, Entry{XK_Y, 16, false},
    Entry{XK_T, 17, false}, Entry{XK_O, 31, false}, Entry{XK_U, 32, false}, Entry{XK_I, 34, false},
    Entry{XK_P, 35, false}, Entry{XK_L, 37, false}, Entry{XK_J, 38, false}, Entry{XK_K, 40, false},
    Entry{XK_N, 45, false}, Entry{XK_M, 46, false},
    // Digits and punctuation of the main block, with their shifted symbols on a US layout.
    Entry{XK_1, 18, true}, Entry{XK_2, 19, true}, Entry{XK_3, 20, true}, Entry{XK_4, 21, true},
    Entry{XK_6, 22, true}, Entry{XK_5, 23, true}, Entry{XK_9, 25, true}, Entry{XK_7, 26, true},
    Entry{XK_8, 28, true}, Entry{XK_0, 29, true},
    Entry{XK_exclam, 18, false}, Entry{XK_at, 19, false}, Entry{XK_numbersign, 20, false},
    Entry{XK_dollar, 21, false}, Entry{XK_asciicircum, 22, false}, Entry{XK_percent, 23, false},
    Entry{XK_parenleft, 25, false}, Entry{XK_ampersand, 26, false}, Entry{XK_asterisk, 28, false},
    Entry{XK_parenright, 29, false},
    Entry{XK_equal, 24, true}, Entry{XK_minus, 27, true}, Entry{XK_bracketright, 30, true},
    Entry{XK_bracketleft, 33, true}, Entry{XK_apostrophe, 39, true}, Entry{XK_semicolon, 41, true},
    Entry{XK_backslash, 42, true}, Entry{XK_comma, 43, true}, Entry{XK_slash, 44, true},
    Entry{XK_period, 47, true}, Entry{XK_grave, 50, true},
    Entry{XK_plus, 24, false}, Entry{XK_underscore, 27, false}, Entry{XK_braceright, 30, false},
    Entry{XK_braceleft, 33, false}, Entry{XK_quotedbl, 39, false}, Entry{XK_colon, 41, false},
    Entry{XK_bar, 42, false}, Entry{XK_less, 43, false}, Entry{XK_question, 44, false},
    Entry{XK_greater, 47, false}, Entry{XK_asciitilde, 50, false},
    // Editing and navigation.
    Entry{XK_Return, 36, true}, Entry{XK_Tab, 48, true}, Entry{XK_ISO_Left_Tab, 48, false},
    Entry{XK_space, 49, true}, Entry{XK_BackSpace, 51, true}, Entry{XK_Escape, 53, true},
    Entry{XK_Help, 114, true}, Entry{XK_Insert, 114, false}, Entry{XK_Home, 115, true},
    Entry{XK_Prior, 116, true}, Entry{XK_Delete, 117, true}, Entry{XK_End, 119, true},
    Entry{XK_Next, 121, true}, Entry{XK_Left, 123, true}, Entry{XK_Right, 124, true},
    Entry{XK_Down, 125, true}, Entry{XK_Up, 126, true},
    // Modifiers: Command = Ctrl, Option = Alt, Control = Super, Shift = Shift.
    Entry{XK_Control_L, 55, true}, Entry{XK_Control_R, 54, true},
    Entry{XK_Alt_L, 58, true},     Entry{XK_Alt_R, 61, true},
    Entry{XK_Meta_L, 58, false},   Entry{XK_Meta_R, 61, false}, Entry{XK_ISO_Level3_Shift, 61, false},
    Entry{XK_Super_L, 59, true},   Entry{XK_Super_R, 62, true},
    Entry{XK_Shift_L, 56, true},   Entry{XK_Shift_R, 60, true},
    Entry{XK_Caps_Lock, 57, true},
    // Function keys.
    Entry{XK_F1, 122, true}, Entry{XK_F2, 120, true}, Entry{XK_F3, 99, true},   Entry{XK_F4, 118, true},
    Entry{XK_F5, 96, true},  Entry{XK_F6, 97, true},  Entry{XK_F7, 98, true},   Entry{XK_F8, 100, true},
    Entry{XK_F9, 101, true}, Entry{XK_F10, 109, true}, Entry{XK_F11, 103, true}, Entry{XK_F12, 111, true},
    Entry{XK_F13, 105, true}, Entry{XK_F14, 107, true}, Entry{XK_F15, 113, true}, Entry{XK_F16, 106, true},
    Entry{XK_F17, 64, true}, Entry{XK_F18, 79, true}, Entry{XK_F19, 80, true}, Entry{XK_F20, 90, true},
    // Keypad: the digit names the key; with Num Lock off the same keys give the navigation names.
    Entry{XK_KP_0, 82, true}, Entry{XK_KP_1, 83, true}, Entry{XK_KP_2, 84, true}, Entry{XK_KP_3, 85, true},
    Entry{XK_KP_4, 86, true}, Entry{XK_KP_5, 87, true}, Entry{XK_KP_6, 88, true}, Entry{XK_KP_7, 89, true},
    Entry{XK_KP_8, 91, true}, Entry{XK_KP_9, 92, true},
    Entry{XK_KP_Insert, 82, false}, Entry{XK_KP_End, 83, false}, Entry{XK_KP_Down, 84, false},
    Entry{XK_KP_Next, 85, false}, Entry{XK_KP_Left, 86, false}, Entry{XK_KP_Begin, 87, false},
    Entry{XK_KP_Right, 88, false}, Entry{XK_KP_Home, 89, false}, Entry{XK_KP_Up, 91, false},
    Entry{XK_KP_Prior, 92, false},
    Entry{XK_KP_Decimal, 65, true}, Entry{XK_KP_Delete, 65, false}, Entry{XK_KP_Separator, 65, false},
    Entry{XK_KP_Multiply, 67, true}, Entry{XK_KP_Add, 69, true}, Entry{XK_Num_Lock, 71, true},
    Entry{XK_Clear, 71, false}, Entry{XK_KP_Divide, 75, true}, Entry{XK_KP_Enter, 76, true},
    Entry{XK_KP_Subtract, 78, true}, Entry{XK_KP_Equal, 81, true},
};
// clang-format on

} // namespace

int MacKeyCodeFromKeysym(unsigned long keysym) {
    for (const Entry& e : kTable) {
        if (e.keysym == keysym) {
            return e.mac;
        }
    }
    return -1;
}

std::vector<unsigned long> KeysymsForMacKeyCode(int macKeyCode) {
    std::vector<unsigned long> result;
    for (const Entry& e : kTable) {
        if (e.primary && e.mac == macKeyCode) {
            result.push_back(e.keysym);
        }
    }
    return result;
}

} // namespace platform::x11
