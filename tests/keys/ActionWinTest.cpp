// The action editor in the running program: its fresh state, OK and Cancel, and "Set Position"
// through the real region window, answered with the keys a user presses.
#include <gtest/gtest.h>

#include "KeysTestSupport.h"
#include "TestApp.h"
#include "app/Quorvane_Module.h"
#include "cursors/CursorFile.h"
#include "cursors/cursorlist.h"
#include "keys/ActionWin.h"
#include "recording/Main.h"
#include "recording/screenWin.h"

using namespace keystest;

namespace {

// Plain rectangle compared against the region window's canvas; the defaulted == lets EXPECT_EQ
// compare it, and operator<< lets a failure print both sides as (left, top, width, height).
struct Rect {
    int l, t, w, h;
    bool operator==(const Rect&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Rect& r) {
        return os << "(" << r.l << ", " << r.t << ", " << r.w << ", " << r.h << ")";
    }
};

class ActionWinTest : public ::testing::Test {
protected:
    // Each test starts the program before touching any window, then keeps the Main singleton so
    // tests can seed its fields and check them afterwards.
    void SetUp() override {
        testapp::StartProgram();
        main = Main::Instance();
    }
    // Shows a fresh editor modally, as its opener does, with `user` answering it.
    std::shared_ptr<ActionWin> RunEditor(Answerer& a) {
        // Fetched before the answerer starts, so the answer steps and the caller act on the same
        // editor object.
        auto e = ActionWin::Instance();
        // ShowModal blocks until the scripted steps hide the editor, so the answerer has to be
        // running before it is called.
        a.Start();
        e->ShowModal();
        // Fails the test if the answerer did not finish its steps while the editor was up.
        EXPECT_TRUE(a.Done());
        return e;
    }
    std::shared_ptr<Main> main;
};

TEST_F(ActionWinTest, AFreshEditorHoldsTheDesignValues) {
    auto e = ActionWin::Instance();
    EXPECT_EQ(e->Title(), "Actions");
    EXPECT_EQ(e->EditField2->Text(), "400");
    EXPECT_EQ(e->EditField3->Text(), "300");
    ASSERT_EQ(e->PopupMenu1->ListCount(), 4);
    EXPECT_EQ(e->PopupMenu1->List(3), "Scroll");
    EXPECT_EQ(e->PopupMenu1->Text(), "Fixed");
    // CheckBox4 is a control array of eight switches; ControlNamed with the same name and index
    // has to return the very object held in the array.
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(e->CheckBox4[i]->Value()) << i;
        EXPECT_EQ(e->ControlNamed("CheckBox4", i), e->CheckBox4[i].get());
    }
    for (const auto& b : {e->CheckBox1, e->CheckBox2, e->CheckBox3, e->CheckBox5}) {
        EXPECT_FALSE(b->Value()) << b->Caption();
    }
    // An unopened editor holds no position, no cursor name and no OK result.
    EXPECT_EQ(e->PosX, 0);
    EXPECT_EQ(e->PosY, 0);
    EXPECT_EQ(e->cursorSelection, "");
    EXPECT_FALSE(e->btnreturn);
    e->Close();
}

// The first block ends with OK (PushButton1), the second with Cancel (PushButton2); both must hide
// the editor without closing it, and only OK may set btnreturn.
TEST_F(ActionWinTest, OkSetsTheFlagAndHidesCancelOnlyHides) {
    {
        Answerer a;
        a.Then<ActionWin>([](ActionWin& e) { e.PushButton1->Push(); });
        auto e = RunEditor(a);
        EXPECT_TRUE(e->btnreturn);
        EXPECT_FALSE(e->Visible());
        EXPECT_FALSE(e->IsClosed()) << "the opener reads it, then closes it";
        e->Close();
    }
    {
        Answerer a;
        a.Then<ActionWin>([](ActionWin& e) { e.PushButton2->Push(); });
        auto e = RunEditor(a);
        EXPECT_FALSE(e->btnreturn);
        EXPECT_FALSE(e->Visible());
        e->Close();
    }
}

// "Set Position": the rectangle handed to the region window, and what comes back.
struct PositionCase {
    // Both switches, the cursor box and the editor's width/height text go in; the canvas
    // rectangle, the keys typed into the region window and the expected position and fields come
    // out.
    const char* name;
    bool widthOn, heightOn, cursorVisible;
    const char *editorWidth, *editorHeight;
    // Expected as 3 pixels up and left of the position and 6 larger than the size; with PosX 100,
    // PosY 50 and width 320 over height 600 that gives (97, 47, 326, 606).
    Rect opened; // Canvas1 when the region window comes up
    // Space-separated key names, typed in order.
    const char* keys;
    int posX, posY;
    const char *width, *height; // the editor's fields afterwards
    friend void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }
};

class SetPosition : public ActionWinTest, public ::testing::WithParamInterface<PositionCase> {};

// The main window's position and size are set to values no case uses, so the test can tell which
// source the editor took and confirm Main was left untouched.
TEST_P(SetPosition, TheRegionOpensFromTheEditorAndHandsTheRectangleBack) {
    const auto& c = GetParam();
    main->posX = 10;
    main->posY = 20;
    main->EditField2->SetText("800");
    main->EditField3->SetText("600");
    // Kept to check that the remembered front process is unchanged after the region window closes.
    const auto psn = main->psn;
    auto region = screenWin::Instance();

    Answerer a;
    // The editor step fills in its fields and pushes Set Position; the screenWin step runs while
    // that push is still inside, and the editor step then resumes and ends with Cancel.
    a.Then<ActionWin>([&](ActionWin& e) {
         // A known position, so the arrow keys and Escape cases show how far it moved or that it
         // did not.
         e.PosX = 100;
         e.PosY = 50;
         e.CheckBox4[0]->SetValue(c.widthOn);
         e.CheckBox4[1]->SetValue(c.heightOn);
         e.CheckBox5->SetValue(c.cursorVisible);
         e.EditField2->SetText(c.editorWidth);
         e.EditField3->SetText(c.editorHeight);
         e.PushButton3->Push(); // returns when the region window is done
         // Once PushButton3 returns, both the region window and the module's selection flag must
         // be down again.
         EXPECT_FALSE(Quorvane_Module::screenSelectionVisible) << "the editor ended the opening";
         EXPECT_FALSE(region->Visible());
         e.PushButton2->Push();
     }).Then<screenWin>([&](screenWin& r) {
        auto& cv = *r.Canvas1;
        // The canvas must already be sized from the editor's data before any key is typed.
        EXPECT_EQ((Rect{cv.Left(), cv.Top(), cv.Width(), cv.Height()}), c.opened);
        EXPECT_EQ(r.cursorVis, c.cursorVisible);
        // donthide must be off for this path.
        EXPECT_FALSE(r.donthide);
        EXPECT_TRUE(TypeKeys(c.keys));
    });
    auto e = RunEditor(a);
    EXPECT_EQ(e->PosX, c.posX);
    EXPECT_EQ(e->PosY, c.posY);
    EXPECT_EQ(e->EditField2->Text(), c.width);
    EXPECT_EQ(e->EditField3->Text(), c.height);
    EXPECT_EQ(e->CheckBox4[0]->Value(), c.widthOn) << "no switch changes";
    EXPECT_EQ(e->CheckBox4[1]->Value(), c.heightOn);
    // CheckBox4[5] is the position row's switch; choosing a position leaves it as it was.
    EXPECT_FALSE(e->CheckBox4[5]->Value()) << "picking a position does not switch its row on";
    // The main window's region and the remembered front process stay as they were.
    EXPECT_EQ(main->posX, 10);
    EXPECT_EQ(main->posY, 20);
    EXPECT_EQ(main->EditField2->Text(), "800");
    EXPECT_EQ(main->EditField3->Text(), "600");
    EXPECT_EQ(main->psn, psn);
    e->Close();
}

// The name generator makes each case's name its test name.
INSTANTIATE_TEST_SUITE_P(Cases, SetPosition,
                         ::testing::Values(
                             // The width from the editor, the height from the main window.
                             PositionCase{"WidthSwitchOnHeightOff",
                                          true,
                                          false,
                                          false,
                                          "320",
                                          "10",
                                          {97, 47, 326, 606},
                                          "Return",
                                          100,
                                          50,
                                          "320",
                                          "600"},
                             PositionCase{"BothSwitchesOffTakeTheMainWindowsSize",
                                          false,
                                          false,
                                          true,
                                          "320",
                                          "240",
                                          {97, 47, 806, 606},
                                          "space",
                                          100,
                                          50,
                                          "800",
                                          "600"},
                             PositionCase{"BothOnMovedByArrowsThenKeypadEnter",
                                          true,
                                          true,
                                          false,
                                          "200",
                                          "100",
                                          {97, 47, 206, 106},
                                          "Left Left Up KP_Enter",
                                          98,
                                          49,
                                          "200",
                                          "100"},
                             PositionCase{"EscapeChangesNothing",
                                          true,
                                          true,
                                          true,
                                          "320",
                                          "240",
                                          {97, 47, 326, 246},
                                          "Left Escape",
                                          100,
                                          50,
                                          "320",
                                          "240"}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Select...": the cursor list in pick mode above the editor; only its "Select" hands a name back.
struct PickCase {
    const char* name;
    const char* held;   // the editor's cursorSelection before
    const char* picked; // the row the user selects, or empty for none
    // Selects which of the list's three endings the answer step uses.
    int end;            // 1 "Select", 2 "Cancel", 0 the list closed
    const char* after;
    friend void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }
};

class SelectCursor : public ActionWinTest, public ::testing::WithParamInterface<PickCase> {
protected:
    // The cursor folder is emptied and recreated each time, so it holds exactly Arrow.kvz and
    // Hand.kvz whatever earlier runs left there.
    void SetUp() override {
        ActionWinTest::SetUp();
        // The cursor folder lies beside the test program: start it with two cursors of our own.
        const auto folder = platform::Need(Quorvane_Module::CursorFolder()).Path();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const char* n : {"Arrow.kvz", "Hand.kvz"}) {
            testapp::WriteCursorFile(folder / n, 4, 4);
        }
    }
};

TEST_P(SelectCursor, PickModeHandsTheChosenNameBackToTheEditorOnly) {
    const auto& c = GetParam();
    // A known cursor in use, to show that picking for the editor never changes it.
    Quorvane_Module::SelectedCursor = "Hand.kvz";
    const auto mousePic = main->MousePic;
    Answerer a;
    a.Then<ActionWin>([&](ActionWin& e) {
         e.cursorSelection = c.held;
         // Pushing Select... runs the cursor list and returns only after the list step below has
         // finished.
         e.PushButton6->Push(); // returns when the list is done
         // actionWinActivate is up only while the list is open for the editor; the list must also
         // be gone once the push returns.
         EXPECT_FALSE(Quorvane_Module::actionWinActivate);
         EXPECT_EQ(OpenWindow<cursorlist>(), nullptr) << "the list is closed";
         e.PushButton2->Push();
     }).Then<cursorlist>([&](cursorlist& l) {
        EXPECT_TRUE(Quorvane_Module::actionWinActivate);
        // The list opens with the editor's held name already selected, or an empty text when
        // nothing is held.
        EXPECT_EQ(l.ListBox1->Text(), c.held) << "the editor's cursor is preselected";
        // Selects the row whose text matches the picked name; when no row matches, the earlier
        // selection stays.
        for (int row = 0; row < l.ListBox1->ListCount(); ++row) {
            if (l.ListBox1->List(row) == c.picked) {
                l.ListBox1->SetListIndex(row);
            }
        }
        // 1 pushes Select, 2 pushes Cancel, any other value closes the window directly.
        if (c.end == 1) {
            l.PushButton1->Push();
        } else if (c.end == 2) {
            l.PushButton2->Push();
        } else {
            l.Close();
        }
    });
    auto e = RunEditor(a);
    // Only Select replaces the editor's name; Cancel and closing keep the held one.
    EXPECT_EQ(e->cursorSelection, c.after);
    // CheckBox4[7] is the Cursor row's switch; picking a name leaves it off.
    EXPECT_FALSE(e->CheckBox4[7]->Value()) << "the Cursor row's switch stays as it was";
    EXPECT_EQ(Quorvane_Module::SelectedCursor, "Hand.kvz") << "the cursor in use is not the editor's";
    EXPECT_EQ(main->MousePic, mousePic);
    e->Close();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectCursor,
    ::testing::Values(PickCase{"SelectArrow", "Hand.kvz", "Arrow.kvz", 1, "Arrow.kvz"},
                      PickCase{"SelectWithNothingHeldBefore", "", "Hand.kvz", 1, "Hand.kvz"},
                      PickCase{"CancelKeepsTheName", "Hand.kvz", "Arrow.kvz", 2, "Hand.kvz"},
                      PickCase{"ClosedKeepsTheName", "Arrow.kvz", "Hand.kvz", 0, "Arrow.kvz"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
