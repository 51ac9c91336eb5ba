// The keyboard's trail between two readings: keys held and let go with xdotool (XTest) between
// them are all seen, in order, as a late poll must see them.
#include "platform/x11/KeyboardTrail.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/X11Display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform::x11;

namespace {

void xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
}

bool combination(const KeyboardState& s) {
    return s.CommandKey() && s.OptionKey();
}

TEST(KeyboardTrail, EveryPressBetweenTwoReadingsIsSeenInOrder) {
    struct Case {
        const char* name;
        std::vector<const char*> keys; // xdotool commands, each done before the next starts
        int presses;                   // of Ctrl+Alt together, counted through the trail
        bool heldAtTheEnd;
    };
    const Case cases[] = {
        {"nothing", {}, 0, false},
        {"held and let go", {"keydown ctrl+alt", "keyup ctrl+alt"}, 1, false},
        {"held twice",
         {"keydown ctrl+alt", "keyup ctrl+alt", "keydown ctrl+alt", "keyup ctrl+alt"},
         2,
         false},
        {"one at a time, a key between",
         {"keydown ctrl", "key a", "keydown alt", "keyup ctrl", "keyup alt"},
         1,
         false},
        {"still held", {"keydown ctrl+alt"}, 1, true},
    };
    X11Display display;
    Keyboard keyboard(display);
    KeyboardTrail trail(display.Name(), keyboard);
    ASSERT_TRUE(trail.Listening()) << "no raw key events from the X server";
    for (const Case& c : cases) {
        auto before = trail.Take();
        ASSERT_FALSE(combination(before.back())) << c.name;
        for (const char* keys : c.keys) {
            xdotool(keys);
        }
        const auto states = trail.Take();
        int presses = 0;
        bool held = false;
        for (const auto& s : states) {
            presses += !held && combination(s);
            held = combination(s);
        }
        EXPECT_EQ(presses, c.presses) << c.name;
        EXPECT_EQ(combination(states.back()), c.heldAtTheEnd) << c.name;
        EXPECT_EQ(combination(keyboard.Snapshot()), c.heldAtTheEnd)
            << c.name << ": the last state is the state now";
        xdotool("keyup ctrl alt a");
    }
    // A reading with nothing pressed since the last one gives the state now only.
    trail.Take();
    EXPECT_EQ(trail.Take().size(), 1u);
}

TEST(KeyboardTrail, APollTakesTheStatesUpToItsOwnReading) {
    X11Display display;
    Keyboard keyboard(display);
    KeyboardTrail trail(display.Name(), keyboard);
    ASSERT_TRUE(trail.Listening()) << "no raw key events from the X server";
    trail.Take();
    xdotool("keydown ctrl+alt");
    xdotool("keyup ctrl+alt");
    xdotool("keydown ctrl");
    const KeyboardState read = trail.Read();
    EXPECT_TRUE(read.CommandKey());
    EXPECT_FALSE(read.OptionKey());
    // Pressed after the reading: left for the next take.
    xdotool("keydown alt");
    const auto states = trail.TakeToLastRead();
    // The combination held and let go, then Ctrl alone as read.
    ASSERT_GE(states.size(), 3u);
    EXPECT_TRUE(std::any_of(states.begin(), states.end(), combination));
    EXPECT_TRUE(states.back().CommandKey());
    EXPECT_FALSE(states.back().OptionKey());
    const auto later = trail.Take();
    EXPECT_TRUE(combination(later.back()));
    EXPECT_EQ(later.size(), 2u) << "Alt going down, then the state now";
    // Without a reading since the last take, it reads now.
    xdotool("keyup ctrl alt");
    const auto fresh = trail.TakeToLastRead();
    EXPECT_FALSE(fresh.back().CommandKey());
    EXPECT_FALSE(fresh.back().OptionKey());
}

} // namespace
