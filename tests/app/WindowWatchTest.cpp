// The bounded watch of a window that the framework keeps while the window manager frames a window
// or maps it again: a real window on the test session's display, moved through the manager, and
// a listener of the test's own beside the watch, which hears what the watch would.

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <memory>

#include "TestApp.h"
#include "platform/framework/WindowEventPump_p.h"
#include "platform/framework/WindowWatch_p.h"
#include "tests/support/WaitFor.h"

using platform::WindowWatch;
using testsupport::WaitFor;
namespace pump = platform::WindowEventPump;

namespace {

bool IsConfigure(const pump::Event& e) {
    return e.kind == platform::x11::WindowEvents::Kind::Configure;
}

class WindowWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        testapp::InitRuntime();
        widget = std::make_unique<QWidget>();
        widget->setGeometry(100, 100, 200, 120);
        widget->show();
        ASSERT_TRUE(WaitFor([&] { return widget->windowHandle() && widget->windowHandle()->isExposed(); }));
        heard = std::make_shared<int>(0);
        listener =
            pump::Listen(static_cast<std::uint64_t>(widget->winId()), [heard = heard](const pump::Event& e) {
                if (IsConfigure(e)) {
                    ++*heard;
                }
            });
        ASSERT_NE(listener, 0) << "no X display";
    }
    void TearDown() override { pump::Forget(listener); }

    // A watch of the configure events, which counts its looks and ends.
    WindowWatch* Watch(int giveUpMs) {
        return new WindowWatch(
            *widget, giveUpMs, IsConfigure,
            [this] {
                ++looks;
                return done;
            },
            [this](const WindowWatch&) { ++ends; });
    }
    // Moves the window to the next place and waits until the server has told the test of it.
    bool Move() {
        const int before = *heard;
        nextX += 40;
        widget->move(nextX, 100);
        return WaitFor([&] { return *heard > before; });
    }

    std::unique_ptr<QWidget> widget;
    std::shared_ptr<int> heard;
    int listener = 0;
    int nextX = 100;
    int looks = 0;
    int ends = 0;
    bool done = false;
};

TEST_F(WindowWatchTest, EndsOnceAtTheFirstLookThatSaysDoneAndHearsNoMore) {
    QPointer<WindowWatch> watch = Watch(60000);
    ASSERT_TRUE(Move());
    EXPECT_GE(looks, 1);
    EXPECT_EQ(ends, 0) << "a look that said not yet ended the watch";

    done = true;
    ASSERT_TRUE(Move());
    EXPECT_EQ(ends, 1);
    const int looksAtEnd = looks;
    ASSERT_TRUE(Move());
    EXPECT_EQ(looks, looksAtEnd) << "the watch still heard the window after its end";
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(WaitFor([&] { return watch.isNull(); })) << "the ended watch was never deleted";
}

TEST_F(WindowWatchTest, GivesUpWhenTheTimeIsUp) {
    QPointer<WindowWatch> watch = Watch(100);
    ASSERT_TRUE(WaitFor([&] { return ends == 1; }));
    const int looksAtEnd = looks;
    ASSERT_TRUE(Move());
    EXPECT_EQ(looks, looksAtEnd);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(WaitFor([&] { return watch.isNull(); }));
}

// A watch whose condition holds as it starts ends before LookNow returns: whoever keeps it knows
// at once that it is over.
TEST_F(WindowWatchTest, LookNowEndsAWatchWhoseConditionHoldsAlready) {
    done = true;
    QPointer<WindowWatch> watch = Watch(60000);
    watch->LookNow();
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(ends, 1);
    watch->LookNow();
    watch->Finish();
    EXPECT_EQ(looks, 1) << "an ended watch looked again";
    EXPECT_EQ(ends, 1) << "a watch ended twice";
}

// Replaced by a new watch, or gone with its window, a watch neither ends nor hears the window.
TEST_F(WindowWatchTest, AWatchDeletedBeforeItsEndNeitherEndsNorHears) {
    QPointer<WindowWatch> watch = Watch(100);
    delete watch.data();
    ASSERT_TRUE(Move());
    EXPECT_EQ(looks, 0);
    QPointer<WindowWatch> second = Watch(100);
    widget.reset();
    EXPECT_TRUE(second.isNull()) << "the watch outlived its window";
    // Past both watches' time: a third watch, of another window, given longer.
    auto other = std::make_unique<QWidget>();
    bool thirdEnded = false;
    new WindowWatch(
        *other, 300, IsConfigure, [] { return false; }, [&](const WindowWatch&) { thirdEnded = true; });
    ASSERT_TRUE(WaitFor([&] { return thirdEnded; }));
    EXPECT_EQ(ends, 0);
}

} // namespace
