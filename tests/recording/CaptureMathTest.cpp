// The capture loop's arithmetic, with the figures a recording relies on.

#include <gtest/gtest.h>

#include <cmath>

#include "recording/CaptureMath.h"

using namespace CaptureMath;

TEST(CaptureMath, FrameSpacingInTicks) {
    // The first tick count at which a frame is due again, for each rate.
    struct Case {
        double fps;
        int firstDueTick; // -1: never
    } cases[] = {{30, 2},
                 {25, 3},
                 {60, 1},
                 {120, 1},
                 {12, 5},
                 {0.5, 120},
                 // No frame at all: no rate.
                 {0, -1},
                 // No interval to wait: due at once, so on every pass.
                 {-0.0, 0},
                 {-5, 0},
                 {std::nan(""), 0},
                 {INFINITY, 0},
                 {-INFINITY, 0}};
    for (const auto& c : cases) {
        int first = -1;
        for (int t = 0; t <= 600 && first < 0; ++t) {
            if (FrameDue(c.fps, t)) {
                first = t;
            }
        }
        EXPECT_EQ(first, c.firstDueTick) << c.fps << " fps";
        EXPECT_EQ(RateMakesFrames(c.fps), c.firstDueTick >= 0) << c.fps << " fps";
    }
}

TEST(CaptureMath, TheLoopSleepsToTheNextTick) {
    // Ticks start every 16 666.67 us; the sleep ends at or just after the next one.
    struct Case {
        double microseconds;
        int milliseconds;
    } cases[] = {{0, 17},      {1, 17},      {16'000, 1}, {16'666, 1},
                 {16'667, 17}, {17'000, 17}, {33'000, 1}, {1e12 + 5'000, 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(MillisecondsToNextTick(c.microseconds), c.milliseconds) << c.microseconds;
    }
}

TEST(CaptureMath, SizesAreKeptToTheDesktop) {
    // Sizes that fit keep their value; larger ones become the desktop's; none stays none.
    struct Case {
        int size, limit, fitted;
    } cases[] = {{800, 1440, 800}, {1440, 1440, 1440}, {99999999, 1440, 1440}, {0, 1440, 0}, {-4, 900, -4}};
    for (const auto& c : cases) {
        EXPECT_EQ(FitToDesktop(c.size, c.limit), c.fitted) << c.size;
    }
}

TEST(CaptureMath, TargetIsClampedToTheDesktop) {
    struct Case {
        int pointer, tx;
    } cases[] = {{1000, 600}, {100, 0}, {1400, 640}};
    for (const auto& c : cases) {
        int tx = CentredOn(c.pointer, 800), ty = 0;
        Clamp(tx, ty, 800, 600, 1440, 900);
        EXPECT_EQ(tx, c.tx) << c.pointer;
    }
    // Wider than the desktop: the upper bound wins, at a negative coordinate.
    int a = 50, b = 50;
    Clamp(a, b, 2000, 1000, 1440, 900);
    EXPECT_EQ(a, -560);
    EXPECT_EQ(b, -100);
}

TEST(CaptureMath, SmoothPanReachesTheTargetWithoutOvershooting) {
    int x = 0;
    std::vector<int> path;
    for (int i = 0; i < 4; ++i) {
        x = SmoothStep(x, 3);
        path.push_back(x);
    }
    EXPECT_EQ(path, (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(SmoothStep(100, 0), 75);
    EXPECT_EQ(SmoothStep(2, 0), 1);
}

TEST(CaptureMath, AutoPanAndScrollSteps) {
    struct Case {
        int edge;
        int autoPan; // new x from 1000
        int scroll;  // new x from 1000
    } cases[] = {
        {780, 1000, 1000}, {20, 1000, 1000},  {781, 1005, 1000}, {19, 994, 1000},
        {-10, 987, 920},   {790, 1007, 1000}, {791, 1007, 1080}, {9, 992, 920},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AutoPanStep(1000, c.edge, 800), c.autoPan) << c.edge;
        EXPECT_EQ(ScrollStep(1000, c.edge, 800), c.scroll) << c.edge;
    }
}

TEST(CaptureMath, PointerPictureFollowsTheFrameScale) {
    // One to one: one pixel up and left, moved by the offset.
    EXPECT_EQ(PointerRect(100, 50, 0, 0, 12, 19, 800, 600, 800, 600), (Rect{99, 49, 12, 19}));
    EXPECT_EQ(PointerRect(100, 50, -16, -16, 32, 32, 800, 600, 800, 600), (Rect{83, 33, 32, 32}));
    // Fitted 800 x 600 into 400 x 300: half size at half the place.
    EXPECT_EQ(PointerRect(101, 51, 0, 0, 12, 20, 400, 300, 800, 600), (Rect{50, 25, 6, 10}));
}

TEST(CaptureMath, DateStampBox) {
    EXPECT_EQ(DateStampBox(640, 480, 150, 16), (Rect{487, 462, 156, 20}));
}
