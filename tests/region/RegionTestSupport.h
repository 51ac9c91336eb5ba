#pragma once
// Helpers for driving the region window under the test session's X display.

#include <QProcess>
#include <functional>
#include <memory>
#include <string>

#include "platform/Framework.h"
#include "tests/support/WaitFor.h"

class QWidget;
class screenWin;

namespace regiontest {

// Runs xdotool with the arguments; true when it succeeded.
bool Xdo(const std::string& args);

using testsupport::Pump;
using testsupport::WaitFor;

// The colour the test pattern shows at a global point.
platform::Color PatternColor(int x, int y);
// A window outside the window manager's reach at (x, y), painted with PatternColor, shown and
// on screen when this returns.
std::unique_ptr<QWidget> ShowPattern(int x, int y, int width, int height);

// Whether the region window has the keyboard focus.
bool RegionHasFocus(screenWin& region);
// Hands the region window the rectangle, loads and shows it (modelessly) and waits for the
// keyboard focus.
bool OpenRegion(screenWin& region, int oX, int oY, int oW, int oH);

// Another program in front: a small message window whose default button a Return pushes, which
// ends it, so whether it got the keyboard shows in whether it ended.
class OtherProgram {
public:
    // `title` tells it from other programs of the test; its left edge is at `x`, its top at 200.
    explicit OtherProgram(const std::string& title = "xmessage", int x = 200);
    ~OtherProgram();
    bool Started() const { return started_; }
    // Brings it to the front and waits until the window manager says it is.
    bool Activate();
    // Its window, 0 once it has ended.
    unsigned long Window() const;
    // Whether its window is on the screen: the manager has mapped it.
    bool Shown() const;
    // Whether it has the keyboard focus.
    bool InFront() const;
    // Where the keyboard is, for a failure's message.
    std::string Describe() const;
    bool Ended() const { return process_.state() == QProcess::NotRunning; }

private:
    std::string title_;
    QProcess process_;
    bool started_ = false;
};

// The channels of a colour, and whether two colours differ by at most `tolerance` in each.
bool Near(platform::Color a, platform::Color b, int tolerance);
// The colour as the region window's shade darkens it.
platform::Color Dimmed(platform::Color c);

} // namespace regiontest
