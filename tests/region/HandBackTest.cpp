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

#include "RegionTestSupport.h"
#include "TestApp.h"
#include "app/App.h"
#include "app/Quorvane_Module.h"
#include "recording/Main.h"
#include "recording/monitorWin.h"
#include "recording/screenWin.h"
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
