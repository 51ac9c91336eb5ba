// The hand-back after a record-start opening, with another program in front: Return (the recording
// starts) and Escape (nothing starts) give the keyboard back to the program the user worked in,
// whether the capture monitor comes back or not, and none of the program's windows that show again
// takes it afterwards. A start that fails says so in a message that the first key answers.
// Each test runs in its own process (gtest_discover_tests). The four openings run under the test
// session's window manager and again under each other manager (region.HandBackUnder.*, through
// tests/support/wm-session): managers differ in which window they give the keyboard to when one
// maps or goes, so the keyboard is checked once the manager has settled.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "RegionTestSupport.h"
#include "TestApp.h"
#include "app/App.h"
#include "app/Quorvane_Module.h"
#include "movies/MovieW.h"
#include "platform/framework/FrontHandBack_p.h"
#include "platform/framework/WindowEventPump_p.h"
#include "platform/framework/X11Services_p.h"
#include "recording/Main.h"
#include "recording/monitorWin.h"
#include "recording/screenWin.h"
#include "tests/support/BusyLoops.h"
#include "tests/support/CommandOutput.h"

using namespace regiontest;

namespace {

class HandBack : public ::testing::Test {
protected:
    void SetUp() override {
        testapp::StartProgram();
        main = Main::Instance();
        main->CheckBox4->SetValue(false); // no sound
        main->FPS = 10;
        // The pointer picture drawn into the frames (the test has no resources folder).
        main->MousePic = std::make_shared<platform::Picture>(12, 19);
        main->posX = 400;
        main->posY = 300;
        main->EditField2->SetText("320");
        main->EditField3->SetText("240");
        Quorvane_Module::SaveFolder = platform::FolderItem::FromPath(testapp::TempDir());
        ASSERT_TRUE(WaitFor([&] { return main->Visible(); }));
    }
    // The record-start opening over the other program, as the start/stop combination opens it.
    void OpenOver(OtherProgram& other) {
        ASSERT_TRUE(other.Activate());
        main->StartRecord();
        ASSERT_TRUE(WaitFor([&] { return screenWin::Instance()->Visible(); }));
        Pump(400);
    }
    std::shared_ptr<Main> main;
};

struct Case {
    const char* name;
    bool monitorShown;
    const char* key;
    bool records;
};

class HandBackKeys : public HandBack, public ::testing::WithParamInterface<Case> {};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

} // namespace

TEST_P(HandBackKeys, TheProgramInFrontKeepsTheKeyboard) {
    const Case& c = GetParam();
    auto monitor = monitorWin::Instance();
    if (c.monitorShown) {
        monitor->Show();
        ASSERT_TRUE(WaitFor([&] { return monitor->Visible(); }));
    } else {
        monitor->Hide();
    }
    OtherProgram other;
    ASSERT_TRUE(other.Started());
    OpenOver(other);
    ASSERT_TRUE(Xdo(std::string("key ") + c.key));
    ASSERT_TRUE(WaitFor([&] { return !screenWin::Instance()->Visible(); }));
    EXPECT_EQ(main->PushButton1->Caption(), c.records ? "Stop" : "Record");
    // Long enough for every window that comes back after a hide to have been mapped.
    Pump(1500);
    EXPECT_EQ(monitor->Visible(), c.monitorShown);
    EXPECT_EQ(main->Visible(), !c.records);
    // The manager may still be settling on a loaded machine: the program keeps handing the
    // keyboard back until it has.
    EXPECT_TRUE(WaitFor([&] { return other.InFront(); }, 3000)) << other.Describe();
    EXPECT_EQ(QApplication::activeWindow(), nullptr) << "a window of the program took the keyboard";
    // What the user types next goes to the program in front.
    ASSERT_TRUE(Xdo("key Return"));
    EXPECT_TRUE(WaitFor([&] { return other.Ended(); }, 3000)) << "the other program did not get the Return";
    EXPECT_EQ(main->PushButton1->Caption(), c.records ? "Stop" : "Record");
    if (c.records) {
        main->StopRecording = true;
        EXPECT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Record"; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Openings, HandBackKeys,
                         ::testing::Values(Case{"Return_with_the_monitor", true, "Return", true},
                                           Case{"Return_without_the_monitor", false, "Return", true},
                                           Case{"Escape_with_the_monitor", true, "Escape", false},
                                           Case{"Escape_without_the_monitor", false, "Escape", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The start fails (the save folder has gone) after a Return held as long as a person holds it:
// the message that says so takes the very next key.
TEST_F(HandBack, TheFirstKeyAnswersTheMessageOfAStartThatFailed) {
    Quorvane_Module::SaveFolder = platform::FolderItem::FromPath(testapp::TempDir() / "gone");
    OtherProgram other;
    ASSERT_TRUE(other.Started());
    OpenOver(other);
    // The keys come from a timer, as the message's own loop runs in between.
    enum { Press, WaitForMessage, Hold, Release, Answer, Done } phase = Press;
    bool shown = false, answered = false;
    int ticks = 0;
    QTimer user;
    user.setInterval(50);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        const bool up = box && box->isVisible() && QApplication::activeWindow() == box;
        ++ticks;
        switch (phase) {
        case Press: // the Return goes down; the message comes up while it is still held
            Xdo("keydown Return");
            phase = WaitForMessage;
            ticks = 0;
            break;
        case WaitForMessage:
            if (up) {
                shown = true;
                phase = Hold;
                ticks = 0;
            } else if (ticks > 100) {
                Xdo("keyup Return");
                phase = Done;
            }
            break;
        case Hold:
            // Let go while the keyboard is with another window of the program (the main window
            // coming back), which the message blocks.
            if (ticks >= 6) {
                Xdo("windowfocus --sync " + std::to_string(main->Handle()) + " keyup Return");
                phase = Release;
                ticks = 0;
            }
            break;
        case Release:
            if (ticks >= 6) {
                Xdo("key Return");
                phase = Answer;
                ticks = 0;
            }
            break;
        case Answer:
            if (!QApplication::activeModalWidget()) {
                answered = true;
                phase = Done;
            } else if (ticks >= 30) {
                Xdo("key Return"); // a second one, so that the test ends
                phase = Done;
            }
            break;
        case Done:
            user.stop();
            break;
        }
    });
    user.start();
    ASSERT_TRUE(WaitFor([&] { return phase == Done && !QApplication::activeModalWidget(); }, 15000));
    Pump(300);
    EXPECT_TRUE(shown) << "no message";
    EXPECT_TRUE(answered) << "the first Return did not answer the message";
    EXPECT_EQ(main->PushButton1->Caption(), "Record");
    EXPECT_FALSE(other.Ended()) << "a key of the message reached the other program";
}

// ---- What the user does while the window manager settles, and what stops a recording ------------
// Run under the test session's manager and again under others (region.UserActsUnder.*,
// region.RecordingUnderLoad.fluxbox, region.WindowsStayUnder.*, region.WindowsStayAtLoadUnder.*).

namespace {

std::string Shell(const std::string& command) {
    std::string out = testsupport::CommandOutput(command + " 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) {
        out.pop_back();
    }
    return out;
}

bool Minimised(unsigned long window) {
    return Shell("xprop -id " + std::to_string(window) + " WM_STATE").find("Iconic") != std::string::npos;
}

// Where the X server has a window of the program now: its client area's top-left on the root.
std::pair<int, int> PlaceOf(platform::Window& w) {
    const std::string out = Shell("xwininfo -id " + std::to_string(w.Handle()));
    auto read = [&](const std::string& label) {
        auto at = out.find(label);
        return at == std::string::npos ? -99999 : std::atoi(out.c_str() + at + label.size());
    };
    return {read("Absolute upper-left X:"), read("Absolute upper-left Y:")};
}

// Whether the X server shows the window: the manager has mapped it.
bool Viewable(platform::Window& w) {
    return Shell("xwininfo -id " + std::to_string(w.Handle())).find("IsViewable") != std::string::npos;
}

// Whether the window manager has put the window in a frame of its own.
bool Framed(platform::Window& w) {
    const std::string tree = Shell("xwininfo -tree -id " + std::to_string(w.Handle()));
    const auto parent = tree.find("Parent window id:");
    if (parent == std::string::npos) {
        return false;
    }
    const std::string line = tree.substr(parent, tree.find('\n', parent) - parent);
    return line.find("(the root window)") == std::string::npos;
}

// Whether a tiling manager (i3) lays the window out beside the others: its place is then the
// manager's to choose as windows come and go, not the window's to keep.
bool Tiled(platform::Window& w) {
    return Shell("xprop -root I3_SOCKET_PATH").find(" = ") != std::string::npos &&
           Shell("xprop -id " + std::to_string(w.Handle()) + " I3_FLOATING_WINDOW").find(" = 1") ==
               std::string::npos;
}

// Whether a movie window is on screen, and with `withKeyboard` whether it holds the keyboard.
bool MovieShown(bool withKeyboard = false) {
    QWidget* active = QApplication::activeWindow();
    for (int w = 0; w < platform::WindowCount(); ++w) {
        auto movie = std::dynamic_pointer_cast<MovieW>(platform::WindowAt(w));
        if (movie && movie->Visible() &&
            (!withKeyboard || (active && movie->Handle() == static_cast<std::uint64_t>(active->winId())))) {
            return true;
        }
    }
    return false;
}

// Whether the window, its frame included, lies in the work area; `where` says where both are.
bool LiesInWorkArea(platform::Window& w, std::string* where = nullptr) {
    auto numbers = [](const std::string& text) {
        std::vector<int> out;
        const char* p = text.c_str();
        while (*p) {
            if (std::isdigit(static_cast<unsigned char>(*p))) {
                char* end = nullptr;
                out.push_back(static_cast<int>(std::strtol(p, &end, 10)));
                p = end;
            } else {
                ++p;
            }
        }
        return out;
    };
    const auto frame = numbers(Shell("xprop -id " + std::to_string(w.Handle()) + " _NET_FRAME_EXTENTS"));
    const auto area = numbers(Shell("xprop -root _NET_WORKAREA")); // x, y, width, height
    const auto [x, y] = PlaceOf(w);
    if (frame.size() != 4 || area.size() < 4) { // left, right, top, bottom
        if (where) {
            *where = "no frame or no work area";
        }
        return false;
    }
    const int left = x - frame[0], top = y - frame[2];
    const int width = w.Width() + frame[0] + frame[1], height = w.Height() + frame[2] + frame[3];
    if (where) {
        *where = "the window framed at " + std::to_string(left) + "," + std::to_string(top) + " " +
                 std::to_string(width) + "x" + std::to_string(height) + ", the work area at " +
                 std::to_string(area[0]) + "," + std::to_string(area[1]) + " " + std::to_string(area[2]) +
                 "x" + std::to_string(area[3]);
    }
    return left >= area[0] && top >= area[1] && left + width <= area[0] + area[2] &&
           top + height <= area[1] + area[3];
}

// Busy loops, `perCore` on each core the test may run on (all of them, unless the session is
// pinned to some), ended with the object.
class Load : public testsupport::BusyLoops {
public:
    explicit Load(int perCore = 1)
        : BusyLoops(static_cast<int>(std::max<std::size_t>(1, testsupport::AllowedCores().size())) *
                    perCore) {}
};

struct Act {
    enum What { Desktop, Minimise, MinimiseThroughTheMonitor, AnotherProgram };
    const char* name;
    What what;   // a desktop switch, a minimise of the program the user works in (alone, or with
                 // the keyboard passing through the monitor to no window, as a busy manager moves
                 // it), or another program brought forward
    int afterMs; // after the Return
};

class UserActs : public HandBack, public ::testing::WithParamInterface<Act> {};

std::ostream& operator<<(std::ostream& os, const Act& a) {
    return os << a.name;
}

} // namespace

// The user switches the desktop, minimises the program worked in, or brings another program
// forward while the recording starts: the program leaves it all as the user left it, and the
// recording goes on.
TEST_P(UserActs, StayAsTheUserLeftThem) {
    const Act& act = GetParam();
    auto monitor = monitorWin::Instance();
    monitor->Show();
    ASSERT_TRUE(WaitFor([&] { return monitor->Visible(); }));
    if (act.what == Act::Desktop && std::atoi(Shell("xdotool get_num_desktops").c_str()) < 2) {
        ASSERT_TRUE(Xdo("set_num_desktops 2"));
    }
    OtherProgram other;
    ASSERT_TRUE(other.Started());
    OtherProgram another("another");
    ASSERT_TRUE(another.Started());
    OpenOver(other);
    const unsigned long otherWindow = other.Window();
    ASSERT_NE(otherWindow, 0u);
    ASSERT_TRUE(Xdo("key Return"));
    ASSERT_TRUE(WaitFor([&] { return !screenWin::Instance()->Visible(); }));
    Pump(act.afterMs);
    const std::string desktop = Shell("xdotool get_desktop");
    switch (act.what) {
    case Act::Desktop:
        ASSERT_TRUE(Xdo(desktop == "1" ? "set_desktop 0" : "set_desktop 1"));
        break;
    case Act::Minimise:
        ASSERT_TRUE(Xdo("windowminimize " + std::to_string(otherWindow)));
        break;
    case Act::MinimiseThroughTheMonitor:
        // No other program is left for the manager to give the keyboard to. The keyboard moves
        // only once the manager has put both away, as a manager's own move comes after its
        // minimise: moved sooner, it is the user choosing the monitor while the program is up.
        for (unsigned long window : {another.Window(), otherWindow}) {
            ASSERT_TRUE(Xdo("windowminimize " + std::to_string(window)));
            ASSERT_TRUE(WaitFor([&] { return Minimised(window); })) << "the manager did not minimise it";
        }
        ASSERT_TRUE(Xdo("windowfocus " + std::to_string(monitor->Handle()) + " windowfocus " +
                        Shell("xwininfo -root | awk '/Window id/ { print $4 }'")));
        break;
    case Act::AnotherProgram:
        ASSERT_TRUE(another.Activate());
        break;
    }
    const std::string left = act.what == Act::Desktop ? (desktop == "1" ? "0" : "1") : desktop;
    Pump(1500);
    EXPECT_EQ(Shell("xdotool get_desktop"), left) << "the desktop the user chose was changed";
    if (act.what == Act::Minimise || act.what == Act::MinimiseThroughTheMonitor) {
        EXPECT_TRUE(Minimised(otherWindow)) << "the minimised program came back; " << other.Describe();
    }
    if (act.what == Act::AnotherProgram) {
        EXPECT_TRUE(another.InFront()) << "the program brought forward went back; " << another.Describe();
        // What the user types next goes to the program brought forward.
        ASSERT_TRUE(Xdo("key Return"));
        EXPECT_TRUE(WaitFor([&] { return another.Ended(); }, 3000)) << "it did not get the Return";
        EXPECT_FALSE(other.Ended()) << "the Return went to the program handed the keyboard back";
    }
    EXPECT_EQ(main->PushButton1->Caption(), "Stop") << "the recording stopped by itself";
    main->StopRecording = true;
    EXPECT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Record"; }));
}

INSTANTIATE_TEST_SUITE_P(
    WhileRecording, UserActs,
    ::testing::Values(Act{"Desktop_switch_at_once", Act::Desktop, 300},
                      Act{"Minimise_at_once", Act::Minimise, 300}, Act{"Minimise_later", Act::Minimise, 3500},
                      Act{"Minimise_later_through_the_monitor", Act::MinimiseThroughTheMonitor, 3500},
                      Act{"Another_program_at_once", Act::AnotherProgram, 300}),
    [](const auto& info) { return std::string(info.param.name); });

// The user brings the program forward through the capture monitor, the only window of the
// program during a recording: a click in it, or choosing it as a task bar does (a request to the
// window manager to activate it), once the hand-back has settled or a second after the Return.
// The recording stops.
struct Choice {
    const char* name;
    bool click; // otherwise a task bar's request
    bool settled;
};

class ThroughTheMonitor : public HandBack, public ::testing::WithParamInterface<Choice> {};

std::ostream& operator<<(std::ostream& os, const Choice& c) {
    return os << c.name;
}

TEST_P(ThroughTheMonitor, TheUserStopsTheRecording) {
    const Choice& choice = GetParam();
    auto monitor = monitorWin::Instance();
    monitor->Show();
    ASSERT_TRUE(WaitFor([&] { return monitor->Visible(); }));
    OtherProgram other;
    ASSERT_TRUE(other.Started());
    OpenOver(other);
    ASSERT_TRUE(Xdo("key Return"));
    ASSERT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Stop"; }));
    if (choice.settled) {
        ASSERT_TRUE(WaitFor([] { return !platform::FrontHandBack::Running(); }, 10000));
    } else {
        Pump(1000);
    }
    ASSERT_EQ(main->PushButton1->Caption(), "Stop");
    // The window manager is told in each way it reads that the monitor takes no keyboard.
    const std::string id = std::to_string(monitor->Handle());
    const std::string hints = Shell("xprop -id " + id + " WM_HINTS");
    EXPECT_NE(hints.find("accepts input or input focus: False"), std::string::npos) << hints;
    // The user time sits on the window, or on the window it names for it.
    const std::string timeWindow =
        Shell("xprop -id " + id + " _NET_WM_USER_TIME_WINDOW | sed -n 's/.*# //p'");
    const std::string time =
        Shell("xprop -id " + (timeWindow.empty() ? id : timeWindow) + " _NET_WM_USER_TIME");
    EXPECT_EQ(time, "_NET_WM_USER_TIME(CARDINAL) = 0");
    const auto [x, y] = PlaceOf(*monitor);
    if (choice.click) {
        ASSERT_TRUE(Xdo("mousemove " + std::to_string(x + 100) + " " + std::to_string(y + 100) + " click 1"));
    } else {
        ASSERT_TRUE(Xdo("windowactivate " + std::to_string(monitor->Handle())));
    }
    EXPECT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Record"; }, 15000));
}

INSTANTIATE_TEST_SUITE_P(Monitor, ThroughTheMonitor,
                         ::testing::Values(Choice{"click", true, true}, Choice{"task_bar", false, true},
                                           Choice{"task_bar_at_once", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The keyboard follows the mouse (run under such managers, region.FollowMouseUnder.*): the pointer
// coming into the capture monitor and passing through it while the user works is no choice, and
// the recording runs on; a click in the monitor still stops it.
TEST_F(HandBack, ThePointerPassingOverTheMonitorLeavesTheRecording) {
    auto monitor = monitorWin::Instance();
    monitor->Show();
    ASSERT_TRUE(WaitFor([&] { return monitor->Visible(); }));
    OtherProgram other;
    ASSERT_TRUE(other.Started());
    OtherProgram another("another", 600);
    ASSERT_TRUE(another.Started());
    const auto [x, y] = PlaceOf(*monitor);
    const std::string inside = std::to_string(x + 100) + " " + std::to_string(y + 100);
    // The manager gives the keyboard to the program under the pointer. A window mapped under a
    // resting pointer is not entered, and a window of the program that the manager maps late may
    // take the keyboard as it comes: the pointer comes in again until the keyboard has followed.
    ASSERT_TRUE(WaitFor([&] { return other.Shown() && another.Shown(); }));
    bool follows = false;
    for (int attempt = 0; attempt < 3 && !follows; ++attempt) {
        ASSERT_TRUE(Xdo("mousemove 250 230 sleep 0.3 mousemove 650 230"));
        follows = WaitFor([&] { return another.InFront(); }, 2000);
    }
    ASSERT_TRUE(follows) << "the keyboard does not follow the mouse here; " << another.Describe();
    // The pointer rests over the program the user works in.
    ASSERT_TRUE(Xdo("mousemove 250 230"));
    OpenOver(other);
    ASSERT_TRUE(Xdo("key Return"));
    ASSERT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Stop"; }));
    Pump(4000);
    ASSERT_TRUE(Xdo("mousemove " + inside));
    Pump(1500);
    EXPECT_EQ(main->PushButton1->Caption(), "Stop") << "the pointer coming in stopped the recording";
    // Through it and on, from one program to the other.
    ASSERT_TRUE(Xdo("mousemove 650 230"));
    ASSERT_TRUE(WaitFor([&] { return another.InFront(); })) << another.Describe();
    ASSERT_TRUE(Xdo("mousemove " + inside + " mousemove 250 230"));
    Pump(1500);
    EXPECT_EQ(main->PushButton1->Caption(), "Stop") << "the pointer passing through stopped the recording";
    ASSERT_TRUE(Xdo("mousemove " + inside + " click 1"));
    EXPECT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Record"; }, 15000));
}

// The keyboard follows the mouse on a machine busy on the cores the test desktop runs on
// (region.RestingPointerUnderLoad.*): the pointer rests on the program recorded while the
// program's windows come and go and the manager moves and re-tiles them under it. None of that is
// the user's act: each recording runs until it is stopped, wherever the keyboard was when the
// start/stop keys opened the region window: with another program (the one under the pointer), with
// the program's own main window (as after the program starts), or with no window (a window closed
// under the resting pointer: a manager following the mouse leaves the keys to whatever window is
// under it, and moves them only when the pointer moves).
namespace {

struct Start {
    enum Where { AnotherProgram, OurWindow, NoWindow };
    const char* name;
    Where where;
};

class RestingPointer : public HandBack, public ::testing::WithParamInterface<Start> {};

std::ostream& operator<<(std::ostream& os, const Start& s) {
    return os << s.name;
}

} // namespace

TEST_P(RestingPointer, RecordingsRunUntilStopped) {
    const Start& start = GetParam();
    auto monitor = monitorWin::Instance();
    monitor->Show();
    ASSERT_TRUE(WaitFor([&] { return monitor->Visible(); }));
    auto* x = platform::X11();
    ASSERT_NE(x, nullptr);
    Load load(4);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("recording " + std::to_string(i + 1));
        OtherProgram other;
        ASSERT_TRUE(other.Started());
        ASSERT_TRUE(WaitFor([&] { return other.Shown(); }, 10000));
        // Looked for again should the search miss it as other windows come and go (xwininfo asks
        // for a click without a window).
        unsigned long otherWindow = 0;
        ASSERT_TRUE(WaitFor([&] { return (otherWindow = other.Window()) != 0; }));
        // A tiling manager puts the program where there is room.
        const std::string place = Shell("xwininfo -id " + std::to_string(otherWindow));
        auto read = [&](const std::string& label) {
            auto at = place.find(label);
            return at == std::string::npos ? 0 : std::atoi(place.c_str() + at + label.size());
        };
        const std::string centre = std::to_string(read("Absolute upper-left X:") + read("Width:") / 2) + " " +
                                   std::to_string(read("Absolute upper-left Y:") + read("Height:") / 2);
        // The pointer rests on the other program, which has the keyboard.
        ASSERT_TRUE(Xdo("mousemove " + centre));
        ASSERT_TRUE(other.Activate());
        switch (start.where) {
        case Start::AnotherProgram:
            break;
        case Start::OurWindow:
            // Chosen as a task bar chooses it; the pointer stays where it was.
            ASSERT_TRUE(WaitFor([&] { return main->Visible(); }, 15000));
            ASSERT_TRUE(Xdo("windowactivate " + std::to_string(main->Handle())));
            ASSERT_TRUE(WaitFor(
                [&] {
                    return x->processes.GetFrontProcess() == main->Handle() &&
                           x->processes.FocusIsIn(main->Handle());
                },
                10000))
                << other.Describe();
            break;
        case Start::NoWindow:
            // A window over the other program takes the keyboard and closes under the pointer. The
            // manager hands the keyboard to the window focused or managed last: the monitor, taken
            // in again since (withdrawn and mapped, as each start does), which takes none, so the
            // keys go to the window under the pointer. A busy manager may still put a window of
            // ours ahead of it: the user then does it again.
            for (int attempt = 0; attempt < 3; ++attempt) {
                {
                    ASSERT_TRUE(other.Activate());
                    OtherProgram closing("closing", read("Absolute upper-left X:"));
                    ASSERT_TRUE(closing.Started());
                    ASSERT_TRUE(WaitFor([&] { return closing.Shown(); }, 10000));
                    ASSERT_TRUE(closing.Activate());
                    monitor->HideForAWhile();
                    ASSERT_TRUE(WaitFor([&] { return !Viewable(*monitor) && !Framed(*monitor); }, 10000));
                    monitor->ComeBack();
                    ASSERT_TRUE(WaitFor([&] { return Viewable(*monitor) && Framed(*monitor); }, 10000));
                }
                if (WaitFor(
                        [&] {
                            return x->processes.KeyboardFocus() == 0 && x->processes.GetFrontProcess() == 0;
                        },
                        5000)) {
                    break;
                }
            }
            ASSERT_EQ(x->processes.KeyboardFocus(), 0u)
                << "the keyboard did not go to no window; " << other.Describe();
            ASSERT_EQ(x->processes.GetFrontProcess(), 0u) << other.Describe();
            break;
        }
        Pump(300);
        main->StartRecord();
        ASSERT_TRUE(WaitFor([&] { return screenWin::Instance()->Visible(); }));
        Pump(400);
        ASSERT_TRUE(Xdo("key Return"));
        ASSERT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Stop"; }));
        // Long enough for the manager to have settled on a loaded machine.
        EXPECT_FALSE(WaitFor([&] { return main->PushButton1->Caption() != "Stop"; }, 5000))
            << "the recording stopped by itself";
        main->StopRecording = true;
        ASSERT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Record"; }, 15000));
        ASSERT_TRUE(WaitFor([&] { return main->Timer2->Mode() == 2; }, 15000));
        // The main window and the new movie back, the movie with the keyboard: a busy manager
        // that handed it over late would take it from where the next start puts it. The user
        // closes the movie, so that each start finds the program as the first did.
        ASSERT_TRUE(WaitFor([&] { return main->Visible() && Viewable(*main) && MovieShown(true); }, 15000));
        for (int w = platform::WindowCount() - 1; w >= 0; --w) {
            if (auto movie = std::dynamic_pointer_cast<MovieW>(platform::WindowAt(w))) {
                movie->Close();
            }
        }
        ASSERT_TRUE(WaitFor([&] { return !MovieShown(); }));
        Pump(300);
    }
}

INSTANTIATE_TEST_SUITE_P(Keyboard, RestingPointer,
                         ::testing::Values(Start{"with_another_program", Start::AnotherProgram},
                                           Start{"with_our_window", Start::OurWindow},
                                           Start{"with_no_window", Start::NoWindow}),
                         [](const auto& info) { return std::string(info.param.name); });

// Recordings started and left to run on a machine busy on every core, with the monitor shown:
// each runs until it is stopped.
TEST_F(HandBack, RecordingsUnderLoadRunUntilStopped) {
    auto monitor = monitorWin::Instance();
    monitor->Show();
    ASSERT_TRUE(WaitFor([&] { return monitor->Visible(); }));
    Load load;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("recording " + std::to_string(i + 1));
        OtherProgram other;
        ASSERT_TRUE(other.Started());
        OpenOver(other);
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(Xdo("key Return"));
        ASSERT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Stop"; }));
        // Stopped early, the recording would be over when asked for its end.
        Pump(700);
        EXPECT_EQ(main->PushButton1->Caption(), "Stop") << "the recording stopped by itself";
        main->StopRecording = true;
        ASSERT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Record"; }));
        // The movie opens half a second after the stop with the keyboard, and stays open, as the
        // user leaves it: the next recording hides it.
        ASSERT_TRUE(WaitFor([&] { return main->Timer2->Mode() == 2; }));
        EXPECT_TRUE(WaitFor([&] { return MovieShown(true); }, 3000))
            << "the new movie did not get the keyboard";
        Pump(300);
    }
}

// The main window and the monitor are where they were after recordings of another program that
// the user points at before each start, calm and on a busy machine (four loops on each core).
struct Busy {
    const char* name;
    int loopsPerCore;
};

class WindowsStay : public HandBack, public ::testing::WithParamInterface<Busy> {};

std::ostream& operator<<(std::ostream& os, const Busy& b) {
    return os << b.name;
}

TEST_P(WindowsStay, WhereTheyWere) {
    auto monitor = monitorWin::Instance();
    monitor->Show();
    ASSERT_TRUE(WaitFor([&] { return monitor->Visible(); }));
    // Clear of the program's windows: the main window at the top right, the monitor at the
    // bottom right, the movies that the recordings open at the top left.
    OtherProgram other("xmessage", 700);
    ASSERT_TRUE(other.Started());
    ASSERT_TRUE(WaitFor([&] { return other.Shown(); }));
    // Each window framed and fitted to its frame. Some managers write the frame's hints more than
    // once, so no one change tells that the fit is done; a busy manager frames late.
    ASSERT_TRUE(WaitFor([&] { return Framed(*main) && Framed(*monitor); }, 15000))
        << "the window manager did not frame the windows";
    // A manager places a window it framed a moment later (i3 moves its floating windows by their
    // border once framed): the places count once they held for a second.
    std::pair<int, int> mainAt, monitorAt;
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto before = std::make_pair(PlaceOf(*main), PlaceOf(*monitor));
            Pump(1000);
            mainAt = PlaceOf(*main);
            monitorAt = PlaceOf(*monitor);
            return before == std::make_pair(mainAt, monitorAt);
        },
        15000))
        << "the windows did not settle";
    ASSERT_FALSE(Tiled(*main));
    const bool monitorTiled = Tiled(*monitor);
    std::optional<Load> load;
    if (GetParam().loopsPerCore > 0) {
        load.emplace(GetParam().loopsPerCore);
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("recording " + std::to_string(i + 1));
        // A click near the other program's top-left corner, on its text: managers whose keyboard
        // follows the mouse hand it over as the pointer comes.
        const unsigned long otherWindow = other.Window();
        ASSERT_NE(otherWindow, 0u);
        ASSERT_TRUE(Xdo("mousemove --window " + std::to_string(otherWindow) + " 8 8 click 1"));
        ASSERT_TRUE(WaitFor([&] { return other.InFront(); })) << other.Describe();
        main->StartRecord();
        ASSERT_TRUE(WaitFor([&] { return screenWin::Instance()->Visible(); }));
        Pump(400);
        ASSERT_TRUE(Xdo("key Return"));
        ASSERT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Stop"; }));
        ASSERT_TRUE(WaitFor([&] { return monitor->Visible(); }));
        Pump(300);
        main->StopRecording = true;
        // A busy machine takes a while to finish the movie.
        ASSERT_TRUE(WaitFor([&] { return main->Timer2->Mode() == 2 && main->Visible(); }, 20000));
        // Mapped again, and placed: the manager may move a window a moment after it maps it.
        ASSERT_TRUE(
            WaitFor([&] { return Viewable(*main) && (!monitor->Visible() || Viewable(*monitor)); }, 15000));
        Pump(1000);
        EXPECT_EQ(PlaceOf(*main), mainAt);
        if (!monitorTiled) {
            EXPECT_EQ(PlaceOf(*monitor), monitorAt);
        }
    }
    EXPECT_EQ(main->Left(), mainAt.first);
    EXPECT_EQ(main->Top(), mainAt.second);
    if (!monitorTiled) {
        EXPECT_EQ(monitor->Left(), monitorAt.first);
        EXPECT_EQ(monitor->Top(), monitorAt.second);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, WindowsStay, ::testing::Values(Busy{"calm", 0}, Busy{"at_load", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// The monitor's first place, at the bottom right, leaves the panels of the desktop clear: the
// whole window, its frame included, lies in the work area.
TEST_F(HandBack, TheMonitorLiesInTheWorkArea) {
    auto monitor = monitorWin::Instance();
    monitor->Show();
    ASSERT_TRUE(WaitFor([&] { return monitor->Visible(); }));
    // The frame comes a moment after the map, and the window is fitted to it.
    std::string where;
    EXPECT_TRUE(WaitFor([&] { return LiesInWorkArea(*monitor, &where); })) << where;
}

// The program asks the window manager for a window of its own again (the keyboard handed back to
// the window a closed one was opened from) with the very request a task bar sends. Its own is no
// choice of the user's: a main window the user hid stays hidden. A task bar's brings it back.
struct Requester {
    const char* name;
    bool own;
};

class Requests : public HandBack, public ::testing::WithParamInterface<Requester> {};

std::ostream& operator<<(std::ostream& os, const Requester& r) {
    return os << r.name;
}

TEST_P(Requests, OnlyTheUsersBringsTheProgramForward) {
    const Requester& requester = GetParam();
    // A movie window of the program has the keyboard.
    main->StartRecord();
    ASSERT_TRUE(WaitFor([&] { return screenWin::Instance()->Visible(); }));
    Pump(400);
    ASSERT_TRUE(Xdo("key Return"));
    ASSERT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Stop"; }));
    main->StopRecording = true;
    ASSERT_TRUE(WaitFor([&] { return main->Timer2->Mode() == 2; }));
    ASSERT_TRUE(WaitFor([&] { return MovieShown(true); }, 5000)) << "the new movie did not get the keyboard";
    std::uint64_t movie = 0;
    for (int w = 0; w < platform::WindowCount(); ++w) {
        if (auto m = std::dynamic_pointer_cast<MovieW>(platform::WindowAt(w)); m && m->Visible()) {
            movie = m->Handle();
        }
    }
    ASSERT_NE(movie, 0u);
    // The user hides the main window, and does nothing for longer than one act lasts.
    App().hideGlobalFloating = true;
    main->Hide();
    Pump(1500);
    ASSERT_FALSE(main->Visible());
    bool seen = false;
    auto* x = platform::X11();
    ASSERT_NE(x, nullptr);
    const int listener = platform::WindowEventPump::Listen(x->display.RootWindowId(), [&](const auto& e) {
        seen = seen || (e.kind == platform::x11::WindowEvents::Kind::Request && e.subject == movie);
    });
    if (requester.own) {
        ASSERT_TRUE(x->processes.SetFrontProcess(movie));
    } else {
        ASSERT_TRUE(Xdo("windowactivate " + std::to_string(movie)));
    }
    EXPECT_TRUE(WaitFor([&] { return seen; }));
    platform::WindowEventPump::Forget(listener);
    if (requester.own) {
        Pump(1000);
        EXPECT_FALSE(main->Visible()) << "the program's own request brought the main window back";
    } else {
        EXPECT_TRUE(WaitFor([&] { return main->Visible(); })) << "a task bar's choice did not count";
    }
}

INSTANTIATE_TEST_SUITE_P(ForAWindowOfOurs, Requests,
                         ::testing::Values(Requester{"own", true}, Requester{"task_bar", false}),
                         [](const auto& info) { return std::string(info.param.name); });
