// Keys are held with xdotool (XTest), as a user would hold them in another application.
#include "platform/x11/Keyboard.h"
#include "TestWindow.h"
#include "platform/x11/MacKeyCodes.h"
#include "platform/x11/X11Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace platform::x11;

namespace {

// Runs xdotool through the shell. A nonzero exit fails the test, but ASSERT only returns from this
// helper, so the caller carries on after a failed command.
void xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
}

class KeyboardTest : public ::testing::Test {
protected:
    // The result is not checked, so a failure here does not fail the test. The list covers every
    // key these tests press down.
    void TearDown() override {
        // Never leave a key held for the next test.
        std::system(
            "xdotool keyup ctrl alt super shift Control_R Alt_R Shift_R F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 "
            "F11 F12 Escape Return KP_Enter space Left Right Up Down a");
    }
    // Members are built in declaration order, so display exists before keyboard is constructed
    // from it.
    X11Display display;
    Keyboard keyboard{display};
};

TEST_F(KeyboardTest, CommandOptionHeldIsSeenUntilReleased) {
    EXPECT_FALSE(keyboard.AsyncCommandKey());
    xdotool("keydown ctrl+alt");
    // xdotool may return before the keyboard sees the change, so the check is retried through
    // eventually rather than made once.
    EXPECT_TRUE(eventually([&] { return keyboard.AsyncCommandKey() && keyboard.AsyncOptionKey(); }));
    auto held = keyboard.Snapshot();
    // Ctrl maps to Command and Alt maps to Option, so the Mac Control key (Super) and Shift must
    // stay off.
    EXPECT_FALSE(held.ControlKey());
    EXPECT_FALSE(held.ShiftKey());
    xdotool("keyup ctrl+alt");
    EXPECT_TRUE(eventually([&] {
        auto s = keyboard.Snapshot();
        return !s.CommandKey() && !s.OptionKey();
    }));
}

// Each row gives one X key and which of the four Mac modifiers it must turn on; left and right
// Control both give Command.
TEST_F(KeyboardTest, EachModifierKeyMapsToOneMacModifier) {
    struct Case {
        const char* key;
        bool command, option, control, shift;
    };
    const Case cases[] = {
        {"Control_L", true, false, false, false}, {"Control_R", true, false, false, false},
        {"Alt_L", false, true, false, false},     {"Super_L", false, false, true, false},
        {"Shift_L", false, false, false, true},   {"Shift_R", false, false, false, true},
    };
    for (const Case& c : cases) {
        xdotool(std::string("keydown ") + c.key);
        EXPECT_TRUE(eventually([&] {
            auto s = keyboard.Snapshot();
            return s.CommandKey() == c.command && s.OptionKey() == c.option && s.ControlKey() == c.control &&
                   s.ShiftKey() == c.shift;
        })) << c.key;
        xdotool(std::string("keyup ") + c.key);
        EXPECT_TRUE(eventually([&] {
            auto s = keyboard.Snapshot();
            return !s.CommandKey() && !s.OptionKey() && !s.ControlKey() && !s.ShiftKey();
        })) << c.key;
    }
}

TEST_F(KeyboardTest, KeysAreFoundByMacCode) {
    struct Case {
        const char* key;
        int mac;
    };
    const Case cases[] = {
        {"F1", MacKey::F1}, {"F2", MacKey::F2},   {"F3", MacKey::F3},   {"F4", MacKey::F4},
        {"F5", MacKey::F5}, {"F6", MacKey::F6},   {"F7", MacKey::F7},   {"F8", MacKey::F8},
        {"F9", MacKey::F9}, {"F10", MacKey::F10}, {"F11", MacKey::F11}, {"F12", MacKey::F12},
        {"Escape", 53},     {"Return", 36},       {"KP_Enter", 76},     {"space", 49},
        {"Left", 123},      {"Right", 124},       {"Down", 125},        {"Up", 126},
        {"a", MacKey::A},
    };
    for (const Case& c : cases) {
        xdotool(std::string("keydown ") + c.key);
        EXPECT_TRUE(eventually([&] { return keyboard.AsyncKeyDown(c.mac); })) << c.key;
        // No other key of the table answers for it.
        auto s = keyboard.Snapshot();
        for (const Case& other : cases) {
            if (other.mac != c.mac) {
                EXPECT_FALSE(s.KeyDown(other.mac)) << c.key << " seen as " << other.key;
            }
        }
        xdotool(std::string("keyup ") + c.key);
        EXPECT_TRUE(eventually([&] { return !keyboard.AsyncKeyDown(c.mac); })) << c.key;
    }
}

// These are negative codes, codes past 127, and 10, which has no key symbol, and each must read as
// up rather than fail.
TEST_F(KeyboardTest, UnknownCodesAreNeverDown) {
    for (int mac : {-1, 10, 127, 128, 100000}) {
        EXPECT_FALSE(keyboard.AsyncKeyDown(mac)) << mac;
    }
}

} // namespace
