#include "platform/x11/MacKeyCodes.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace platform::x11;

TEST(MacKeyCodes, KeysymsGiveTheProgramsCodes) {
    struct Case {
        unsigned long keysym;
        int mac;
    };
    const Case cases[] = {
        {XK_F1, 122},
        {XK_F2, 120},
        {XK_F3, 99},
        {XK_F4, 118},
        {XK_F5, 96},
        {XK_F6, 97},
        {XK_F7, 98},
        {XK_F8, 100},
        {XK_F9, 101},
        {XK_F10, 109},
        {XK_F11, 103},
        {XK_F12, 111},
        {XK_Escape, 53},
        {XK_Return, 36},
        {XK_KP_Enter, 76},
        {XK_space, 49},
        {XK_Left, 123},
        {XK_Right, 124},
        {XK_Down, 125},
        {XK_Up, 126},
        {XK_a, 0},
        {XK_A, 0},
        {XK_z, 6},
        {XK_r, 15},
        {XK_q, 12},
        {XK_1, 18},
        {XK_exclam, 18},
        {XK_5, 23},
        {XK_0, 29},
        {XK_KP_7, 89},
        {XK_KP_Home, 89},
        {XK_Tab, 48},
        {XK_BackSpace, 51},
        {XK_Delete, 117},
        // Command = Ctrl, Option = Alt, Control = Super, Shift = Shift; right-hand keys have their own codes.
        {XK_Control_L, 55},
        {XK_Control_R, 54},
        {XK_Alt_L, 58},
        {XK_Alt_R, 61},
        {XK_Meta_L, 58},
        {XK_Super_L, 59},
        {XK_Super_R, 62},
        {XK_Shift_L, 56},
        {XK_Shift_R, 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MacKeyCodeFromKeysym(c.keysym), c.mac) << "keysym 0x" << std::hex << c.keysym;
    }
}

TEST(MacKeyCodes, UnknownKeysymsGiveMinusOne) {
    for (unsigned long keysym :
         {0ul, static_cast<unsigned long>(XK_F35), static_cast<unsigned long>(XK_Hyper_L),
          static_cast<unsigned long>(XK_eacute), 0xffffffful}) {
        EXPECT_EQ(MacKeyCodeFromKeysym(keysym), -1) << "keysym 0x" << std::hex << keysym;
    }
}

// The reverse direction is what polling uses to find a key in the keyboard map: every symbol it
// offers for a code must map back to that code, and every key the program polls must have one.
TEST(MacKeyCodes, ReverseLookupAgreesWithForward) {
    for (int mac = 0; mac < 128; ++mac) {
        for (unsigned long keysym : KeysymsForMacKeyCode(mac)) {
            EXPECT_EQ(MacKeyCodeFromKeysym(keysym), mac);
        }
    }
    for (int mac : {122, 120, 99,  118, 96,  97,  98, 100, 101, 109, 103, 111, 53, 36,
                    76,  49,  123, 124, 125, 126, 55, 54,  58,  61,  59,  62,  56, 60}) {
        EXPECT_FALSE(KeysymsForMacKeyCode(mac).empty()) << "mac code " << mac;
    }
    EXPECT_TRUE(KeysymsForMacKeyCode(-1).empty());
    EXPECT_TRUE(KeysymsForMacKeyCode(10).empty()); // no key on an ANSI keyboard
}
