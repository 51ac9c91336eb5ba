// The start/stop combination and the function-key actions, with the real keyboard and pointer of
// the test session's display (xdotool) and the main window of an in-process program start.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestApp.h"
#include "app/App.h"
#include "app/Quorvane_Module.h"
#include "cursors/CursorFile.h"
#include "recording/ActionClass.h"
#include "recording/Main.h"
#include "tests/capture/CaptureTestSupport.h"

namespace {

void Xdo(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
}

ActionClass& Record(int k) {
    return *Quorvane_Module::KeyActions[static_cast<std::size_t>(k)];
}

// A recording's state as the start leaves it, without starting one: an 800 x 600 rectangle at
// (100, 50), the snapshot in record 0.
class FunctionKeys : public ::testing::Test {
protected:
    void SetUp() override {
        testapp::StartProgram();
        main = Main::Instance();
        Reset();
    }
    void Reset() {
        main->MW = 800;
        main->MH = 600;
        main->x = main->lx2 = main->posX = 100;
        main->y = main->posY = 50;
        main->fkeyPressed = 0;
        main->lastKeyDown = false;
        Quorvane_Module::useCameraFrame = false;
        ActionClass& snap = Record(0);
        for (int i = 1; i <= 8; ++i) {
            snap.isActive[static_cast<std::size_t>(i)] = true;
        }
        snap.value = {0, 800, 600, 0};
        snap.tbool = {false, false, false, false, true};
        main->ShowDate = false;
        main->CursorVis = true;
        Xdo("mousemove 1000 300");
    }
    void TearDown() override { std::system("xdotool keyup F3 F5 ctrl alt shift super 2>/dev/null"); }

    std::shared_ptr<Main> main;
};

} // namespace

TEST_F(FunctionKeys, AFreshRecordChangesNothing) {
    main->cameraType = 1;
    main->DoFuncKey(4);
    EXPECT_EQ(main->MW, 800);
    EXPECT_EQ(main->x, 100);
    EXPECT_EQ(main->fkeyPressed, 4);
    EXPECT_TRUE(main->CursorVis);
    EXPECT_EQ(Record(4).value[1], 400); // the defaults of a new record
    EXPECT_EQ(Record(4).value[2], 300);
}

TEST_F(FunctionKeys, WidthKeepsTheCentreOfAMovingCameraAndNotOfAFixedOne) {
    Record(3).isActive[1] = true;
    Record(3).value[1] = 400;
    main->cameraType = 1; // Smooth Pan: the grab keeps the old centre, the camera centres on the pointer
    main->DoFuncKey(3);
    EXPECT_EQ(main->MW, 400);
    EXPECT_EQ(main->lx2, 300);
    EXPECT_EQ(main->x, 800);
    EXPECT_EQ(main->y, 50);

    Reset();
    main->cameraType = 0; // Fixed: the corner stays
    main->DoFuncKey(3);
    EXPECT_EQ(main->MW, 400);
    EXPECT_EQ(main->x, 100);
    EXPECT_EQ(main->lx2, 100);
}

TEST_F(FunctionKeys, RecentringWithAnUnchangedWidth) {
    Record(2).isActive[1] = true;
    Record(2).value[1] = 800;
    Record(2).tbool[3] = true;
    main->cameraType = 2;
    main->DoFuncKey(2);
    EXPECT_EQ(main->x, 600); // pointer 1000 less half of 800
}

TEST_F(FunctionKeys, FullScreenAndBack) {
    Record(6).isActive[4] = true;
    Record(6).tbool[2] = true;
    main->DoFuncKey(6);
    EXPECT_EQ(main->MW, Quorvane_Module::ScreenWidth());
    EXPECT_EQ(main->MH, Quorvane_Module::ScreenHeight());
    EXPECT_EQ(main->x, 0);
    EXPECT_EQ(main->y, 0);
    // Undo: the key in force selects full screen only; the recording's own size comes back.
    main->DoFuncKey(0);
    EXPECT_FALSE(main->captureFullScreen);
    EXPECT_EQ(main->MW, 800);
    EXPECT_EQ(main->MH, 600);
}

TEST_F(FunctionKeys, PositionStaysAfterTheUndo) {
    Record(7).isActive[6] = true;
    Record(7).posX = 300;
    Record(7).posY = 200;
    main->DoFuncKey(7);
    EXPECT_EQ(main->x, 300);
    EXPECT_EQ(main->posX, 300);
    EXPECT_EQ(main->posY, 200);
    main->DoFuncKey(0);
    EXPECT_EQ(main->posX, 300);
    EXPECT_EQ(main->x, 300);
    EXPECT_EQ(main->fkeyPressed, 0);
}

TEST_F(FunctionKeys, UndoRestoresOnlyWhatTheKeySelected) {
    Record(5).isActive[3] = true;
    Record(5).tbool[1] = true;
    Record(5).isActive[7] = true;
    Record(5).tbool[4] = false;
    Record(5).isActive[5] = true;
    Record(5).value[3] = 3;
    main->DoFuncKey(5);
    EXPECT_TRUE(main->ShowDate);
    EXPECT_FALSE(main->CursorVis);
    EXPECT_EQ(main->cameraType, 3);
    main->MW = 640; // not selected by key 5: the undo leaves it
    main->DoFuncKey(0);
    EXPECT_FALSE(main->ShowDate);
    EXPECT_TRUE(main->CursorVis);
    EXPECT_EQ(main->cameraType, 0);
    EXPECT_EQ(main->MW, 640);
}

TEST_F(FunctionKeys, TheSameKeyAgainAppliesThenUndoesAndAHeldKeyActsOnce) {
    Record(3).isActive[3] = true;
    Record(3).tbool[1] = true;
    Record(5).isActive[7] = true;
    Record(5).tbool[4] = false;

    Xdo("keydown F3");
    main->DoFunctionKey();
    EXPECT_EQ(main->fkeyPressed, 3);
    EXPECT_TRUE(main->ShowDate);
    Xdo("keydown F5"); // F3 still held: nothing
    main->DoFunctionKey();
    EXPECT_TRUE(main->CursorVis);
    Xdo("keyup F3 F5");
    main->DoFunctionKey();
    EXPECT_FALSE(main->lastKeyDown);

    Xdo("keydown F3"); // the key in force again: applied, then undone
    main->DoFunctionKey();
    Xdo("keyup F3");
    EXPECT_EQ(main->fkeyPressed, 0);
    EXPECT_FALSE(main->ShowDate);
}

TEST_F(FunctionKeys, TheCombinationMatchesExactly) {
    struct Case {
        const char* held;
        bool command, option, control, shift;
        bool matches;
    } cases[] = {
        {"ctrl alt", true, true, false, false, true},    {"ctrl alt shift", true, true, false, false, false},
        {"ctrl", true, true, false, false, false},       {"super shift", false, false, true, true, true},
        {"ctrl alt", false, false, false, false, false}, // no key chosen never matches
    };
    for (const auto& c : cases) {
        Quorvane_Module::KeyCommand = c.command;
        Quorvane_Module::KeyOption = c.option;
        Quorvane_Module::KeyControl = c.control;
        Quorvane_Module::KeyShift = c.shift;
        Xdo(std::string("keydown ") + c.held);
        EXPECT_EQ(main->KeyCapture(), c.matches) << c.held;
        Xdo(std::string("keyup ") + c.held);
    }
}

// With the built-in pointer selected, a key that switches to a cursor file keeps it only while it
// is in force: its undo, the stop and the next recording have the built-in picture and offset.
TEST(PointerPicture, TheBuiltInPointerComesBackAfterAKeysCursorFile) {
    struct Case {
        const char* name;
        bool undo; // the key pressed again before the stop
    } cases[] = {{"in force at the stop", false}, {"undone before the stop", true}};
    testapp::StartProgram();
    auto main = Main::Instance();
    const std::string file = "tw_pointer_test.kvz";
    const auto path = Need(Quorvane_Module::CursorFolder()).Path() / file;
    testapp::WriteCursorFile(path, 9, 9);
    struct Remove {
        std::filesystem::path p;
        ~Remove() { std::filesystem::remove(p); }
    } remove{path};
    Quorvane_Module::SaveFolder = platform::FolderItem::FromPath(testapp::TempDir());
    ASSERT_EQ(Quorvane_Module::SelectedCursor, "Default");
    // The test program has no resources beside it: a built-in picture of its own.
    const auto builtIn = std::make_shared<platform::Picture>(12, 19);
    main->MousePic = builtIn;
    Quorvane_Module::CursorOffsetX = Quorvane_Module::CursorOffsetY = 0;
    main->CheckBox4->SetValue(false);
    ActionClass& f8 = Record(8);
    f8.isActive[8] = true;
    f8.stringValue[2] = file;
    App().doneopening = false; // the test's focus changes must not stop the recordings

    auto pressF8 = [] {
        capturetest::Shell("xdotool keydown F8");
        capturetest::Settle(300);
        capturetest::Shell("xdotool keyup F8");
        capturetest::Settle(300);
    };
    auto stop = [&] {
        main->PushButton1->Push();
        ASSERT_TRUE(capturetest::WaitFor([&] { return main->PushButton1->Caption() == "Record"; }));
        // The completion timer opens the movie and the key poll comes back.
        ASSERT_TRUE(capturetest::WaitFor([&] { return main->Timer2->Mode() == 2; }));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main->DoRecord();
        ASSERT_EQ(main->PushButton1->Caption(), "Stop");
        capturetest::Settle(300);
        pressF8();
        EXPECT_NE(main->MousePic, builtIn) << "the key did not switch to the cursor file";
        EXPECT_EQ(Quorvane_Module::CursorOffsetX, 7);
        if (c.undo) {
            pressF8();
            EXPECT_EQ(main->MousePic, builtIn) << "the undo kept the cursor file";
        }
        stop();
        EXPECT_EQ(main->MousePic, builtIn) << "the stop kept the cursor file";
        EXPECT_EQ(Quorvane_Module::CursorOffsetX, 0);
        EXPECT_EQ(Quorvane_Module::CursorOffsetY, 0);

        // The next recording draws the built-in pointer.
        main->DoRecord();
        capturetest::Settle(300);
        EXPECT_EQ(main->MousePic, builtIn);
        stop();
    }
}
