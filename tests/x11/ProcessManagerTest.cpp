// The front window through openbox, which the test session runs.
#include "platform/x11/ProcessManager.h"
#include "PrivateXServer.h"
#include "TestWindow.h"
#include "platform/x11/X11Display.h"

#include <gtest/gtest.h>

using namespace platform::x11;

namespace {

class ProcessManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!manager.IsWindowManagerRunning()) {
            GTEST_SKIP() << "no EWMH window manager on this display (run under scripts/test-session)";
        }
    }
    X11Display display;
    ProcessManager manager{display};
};

TEST_F(ProcessManagerTest, ActivatesTheWindowAskedFor) {
    TestWindow a(100, 100, 200, 150, 0x808080, false);
    TestWindow b(400, 100, 200, 150, 0x404040, false);
    for (const TestWindow* w : {&a, &b, &a}) {
        ASSERT_TRUE(manager.SetFrontProcess(w->id()));
        EXPECT_TRUE(eventually([&] { return manager.GetFrontProcess() == w->id(); }))
            << "front is 0x" << std::hex << manager.GetFrontProcess() << ", want 0x" << w->id();
    }
}

TEST_F(ProcessManagerTest, WindowsThatHaveGoneAreRefusedHarmlessly) {
    TestWindow a(100, 100, 200, 150, 0x808080, false);
    // Kept from the manager, which would otherwise give it the keyboard as it maps it, late on a
    // busy machine, and to no window once it goes.
    TestWindow gone(400, 100, 200, 150, 0x404040, true);
    ASSERT_TRUE(manager.SetFrontProcess(a.id()));
    ASSERT_TRUE(eventually([&] { return manager.GetFrontProcess() == a.id(); }));
    const std::uint64_t goneId = gone.id();
    gone.destroy();

    EXPECT_FALSE(manager.WindowExists(goneId));
    EXPECT_FALSE(manager.SetFrontProcess(goneId));
    EXPECT_FALSE(manager.SetFrontProcess(0));
    EXPECT_FALSE(manager.SetFrontProcess(0x3fffffe)); // an id no client has
    EXPECT_FALSE(manager.SetFrontProcess(~std::uint64_t{0}));
    // The connection is still usable and nothing moved.
    EXPECT_EQ(manager.GetFrontProcess(), a.id());
    EXPECT_GT(display.ErrorCount(), 0u);
    EXPECT_NE(display.LastErrorText().find("BadWindow"), std::string::npos) << display.LastErrorText();
}

} // namespace

// Without a window manager nobody answers _NET_ACTIVE_WINDOW: the window is raised and focused
// directly.
TEST(ProcessManagerWithoutWindowManager, FocusesTheWindowItself) {
    PrivateXServer server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    X11Display display(server.name());
    ProcessManager manager(display);
    EXPECT_FALSE(manager.IsWindowManagerRunning());
    EXPECT_EQ(manager.GetFrontProcess(), 0u);

    TestWindow a(10, 10, 100, 100, 0x202020, false, server.name().c_str());
    TestWindow b(50, 50, 100, 100, 0x606060, false, server.name().c_str());
    for (const TestWindow* w : {&a, &b}) {
        ASSERT_TRUE(manager.SetFrontProcess(w->id()));
        EXPECT_EQ(a.focus(), w->id());
    }
    const std::uint64_t goneId = b.id();
    b.destroy();
    EXPECT_FALSE(manager.SetFrontProcess(goneId));
    EXPECT_EQ(manager.GetFrontProcess(), 0u);
}
