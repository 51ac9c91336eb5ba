#pragma once
// Watches a rectangle of the screen come to rest after the program's own windows left it: without
// a compositor the windows they had covered repaint only after the X server told them to, and a
// grab taken before shows the bare background.

#include <cstdint>

#include "platform/framework/Ticks.h"

namespace platform {

class ScreenSettle {
public:
    // Starts watching now: the windows hidden so far reach the X server first.
    void Begin();
    // True once two looks in a row found the rectangle unchanged, no sooner than a short while
    // after Begin and no later than a longer while, whatever the screen does (a movie playing
    // never rests). Called once per pass of the capture loop.
    bool Settled(int x, int y, int width, int height);

private:
    double begun_ = 0; // microseconds
    std::uint64_t lastSum_ = 0;
    bool looked_ = false;
};

} // namespace platform
