// A connection whose server goes away: the program's handler runs once, and every call after
// the break fails at once instead of ending the process (Xlib's default).

#include <gtest/gtest.h>

#include "PrivateXServer.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/KeyboardTrail.h"
#include "platform/x11/Pointer.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Error.h"

#include <string>
#include <vector>

using namespace platform::x11;

TEST(ConnectionLost, TheHandlerRunsOnceAndLaterCallsFailWithoutEndingTheProcess) {
    PrivateXServer server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    X11Display display(server.name());
    Keyboard keyboard(display);
    KeyboardTrail trail(server.name(), keyboard);
    Pointer pointer(display);
    ScreenGrabber grabber(display);
    int lost = 0;
    display.SetConnectionLostHandler([&] { ++lost; });
    std::vector<std::uint8_t> pixels(64 * 64 * 4);
    grabber.ScreenshotRectInto(0, 0, 64, 64, pixels.data(), 64 * 4);
    EXPECT_EQ(lost, 0);
    EXPECT_FALSE(display.ConnectionLost());

    server.Kill();
    // Every service's calls, each more than once: the grabs report the failure, saying the server
    // has gone; none waits or ends the process.
    std::vector<std::string> failures;
    for (int i = 0; i < 3; ++i) {
        display.Sync();
        display.RootWidth();
        keyboard.AsyncCommandKey();
        EXPECT_EQ(trail.Take().size(), 1u);
        pointer.Get();
        try {
            grabber.ScreenshotRectInto(0, 0, 64, 64, pixels.data(), 64 * 4);
        } catch (const X11Error& e) {
            failures.emplace_back(e.what());
        }
        try {
            grabber.ScreenshotRectPooled(0, 0, 64, 64);
        } catch (const X11Error& e) {
            failures.emplace_back(e.what());
        }
    }
    EXPECT_FALSE(failures.empty());
    for (const auto& failure : failures) {
        EXPECT_EQ(failure, "the X server has gone: the connection to the display broke");
    }
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(display.ConnectionLost());
    EXPECT_FALSE(trail.Listening());
}
