/*
 * Moves the pointer with xdotool to three points (an inner point, the origin and the last pixel of
 * the root) and checks that Pointer reports each one in root coordinates.
 */
#include "platform/x11/Pointer.h"
#include "TestWindow.h"
#include "platform/x11/X11Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace platform::x11;

TEST(Pointer, FollowsThePointerInGlobalPixels) {
    X11Display display;
    Pointer pointer(display);
    struct Case {
        int x, y;
    };
    // The far corner is one less than the root's width and height, the last pixel that exists; on
    // a 640x480 root that is (639, 479).
    for (Case c : {Case{123, 456}, Case{0, 0}, Case{display.RootWidth() - 1, display.RootHeight() - 1}}) {
        std::string cmd = "xdotool mousemove " + std::to_string(c.x) + " " + std::to_string(c.y);
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_TRUE(eventually([&] {
            auto p = pointer.Get();
            return p.x == c.x && p.y == c.y;
        })) << c.x
            << "," << c.y;
        // These are read after Get() has already matched, so the single-axis reads must agree with
        // the pair.
        EXPECT_EQ(pointer.MouseX(), c.x);
        EXPECT_EQ(pointer.MouseY(), c.y);
    }
}
