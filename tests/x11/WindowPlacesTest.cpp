// Where windows are as the server has them, under openbox, which the test session runs.
#include "platform/x11/WindowPlaces.h"
#include "TestWindow.h"
#include "platform/x11/ProcessManager.h"
#include "platform/x11/X11Display.h"

#include <gtest/gtest.h>

#include <optional>

using namespace platform::x11;

namespace {

class WindowPlacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!manager.IsWindowManagerRunning()) {
            GTEST_SKIP() << "no EWMH window manager on this display (run under scripts/test-session)";
        }
    }
    X11Display display;
    ProcessManager manager{display};
    WindowPlaces places{display};
};

// A managed window lies inside its frame by what the manager says its frame is; a window that
// bypasses the manager is its own frame, where it was put.
TEST_F(WindowPlacesTest, FindsTheWindowInsideItsFrame) {
    TestWindow managed(300, 200, 200, 150, 0x808080, false);
    std::optional<ProcessManager::Extents> extents;
    ASSERT_TRUE(eventually([&] {
        auto where = places.Find(managed.id());
        extents = manager.FrameExtents(managed.id());
        return where && where->viewable && where->framed && extents;
    }));
    auto where = places.Find(managed.id());
    ASSERT_TRUE(where);
    EXPECT_EQ(where->x - where->frameX, extents->left);
    EXPECT_EQ(where->y - where->frameY, extents->top);

    TestWindow bare(40, 50, 100, 100, 0x404040, true);
    ASSERT_TRUE(eventually([&] {
        auto w = places.Find(bare.id());
        return w && w->viewable;
    }));
    where = places.Find(bare.id());
    ASSERT_TRUE(where);
    EXPECT_FALSE(where->framed);
    EXPECT_EQ(where->x, 40);
    EXPECT_EQ(where->y, 50);
    EXPECT_EQ(where->frameX, 40);
    EXPECT_EQ(where->frameY, 50);
}

// A window framed but still at the corner of a frame larger than itself is settling: the manager
// has yet to move it inside, past the frame's border and title. Inside, or in a frame of its own
// size, it is in its place.
TEST_F(WindowPlacesTest, AWindowAtTheCornerOfALargerFrameIsStillSettling) {
    TestWindow frame(100, 100, 250, 430, 0x606060, true);
    TestWindow window(400, 400, 246, 410, 0xa0a0a0, true);
    window.reparent(frame.id(), 0, 0);
    auto where = places.Find(window.id());
    ASSERT_TRUE(where);
    EXPECT_TRUE(where->framed);
    EXPECT_TRUE(where->settling);
    EXPECT_EQ(where->x, 100);

    window.move(2, 18);
    where = places.Find(window.id());
    ASSERT_TRUE(where);
    EXPECT_FALSE(where->settling);
    EXPECT_EQ(where->x, 102);
    EXPECT_EQ(where->y, 118);
    EXPECT_EQ(where->frameX, 100);

    TestWindow fitted(500, 100, 246, 410, 0x303030, true);
    TestWindow undecorated(600, 200, 246, 410, 0x505050, true);
    undecorated.reparent(fitted.id(), 0, 0);
    where = places.Find(undecorated.id());
    ASSERT_TRUE(where);
    EXPECT_TRUE(where->framed);
    EXPECT_FALSE(where->settling);
}

TEST_F(WindowPlacesTest, AWindowThatHasGoneIsNowhere) {
    TestWindow gone(100, 100, 100, 100, 0x202020, true);
    const std::uint64_t id = gone.id();
    gone.destroy();
    EXPECT_FALSE(places.Find(id));
    EXPECT_FALSE(places.Move(id, 10, 10));
    EXPECT_FALSE(places.Find(0));
}

} // namespace
