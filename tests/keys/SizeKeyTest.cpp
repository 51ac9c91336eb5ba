// "Action Keys...", the function-key window and its edit cycle in the running program: each
// "Set Action..." button fills a fresh action editor from its key's record, and only the editor's
// OK writes the editor back into that record.
#include <gtest/gtest.h>

#include "KeysTestSupport.h"
#include "TestApp.h"
#include "app/Quorvane_Module.h"
#include "keys/ActionWin.h"
#include "keys/sizekeyWin.h"
#include "recording/ActionClass.h"
#include "recording/Main.h"

using namespace keystest;
using platform::Str;

namespace {

// Throws rather than reading past the end if k is outside KeyActions, because at() checks the
// index. Element i of the window edits record i + 1, so F1 to F12 use records 1 to 12 and record 0
// is never reached.
ActionClass& Record(int k) {
    return *Quorvane_Module::KeyActions.at(static_cast<std::size_t>(k));
}

// Every field this window moves, for comparing records.
struct Fields {
    std::array<bool, 9> isActive;
    std::array<bool, 5> tbool;
    std::array<double, 4> value;
    int posX, posY;
    // cursor holds stringValue(2) and spare holds stringValue(1), as Of fills them; stringValue(0)
    // is not compared at all.
    std::string cursor, spare;
    // The defaulted equality compares member by member, so EXPECT_EQ on two Fields fails on any
    // single field, and the operator below prints both sides readably.
    bool operator==(const Fields&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Fields& f) {
        os << "{active";
        for (bool b : f.isActive) {
            os << ' ' << b;
        }
        os << "; tbool";
        for (bool b : f.tbool) {
            os << ' ' << b;
        }
        os << "; value";
        for (double v : f.value) {
            os << ' ' << v;
        }
        return os << "; pos " << f.posX << ", " << f.posY << "; cursor '" << f.cursor << "', '" << f.spare
                  << "'}";
    }
};

Fields Of(const ActionClass& r) {
    return {r.isActive, r.tbool, r.value, r.posX, r.posY, r.stringValue[2], r.stringValue[1]};
}

// A record unlike the defaults in every field.
void MakeUnusual(ActionClass& r) {
    // The editor shows elements 1 to 8 of isActive in CheckBox4(0) to CheckBox4(7), so the boxes
    // read true, false, true, false and so on. tbool(1) to tbool(4) go to CheckBox1, 2, 3 and 5,
    // value(1) and value(2) go to the two edit fields, and value(3) = 2 is the popup's list index.
    r.isActive = {true, true, false, true, false, true, false, true, false};
    r.tbool = {true, false, true, false, true};
    r.value = {9, 1024, 77, 2};
    r.posX = 31;
    r.posY = -12;
    r.stringValue = {"zero", "one", "Arrow.kvz"};
}

class SizeKeyTest : public ::testing::Test {
protected:
    // Each test starts the program afresh and takes its main window, whose buttons open the key
    // windows.
    void SetUp() override {
        testapp::StartProgram();
        main = Main::Instance();
    }
    // "Action Keys...": presses the "Set Action..." button of element `element`, lets `user`
    // answer the editor, then leaves the window with "Done".
    void Edit(int element, std::function<void(ActionWin&)> user) {
        // The first step pushes the row's button, whose editor is a nested modal window answered
        // by the second step inside that loop. Push returns only once the editor is closed, so
        // Done is pushed after the edit.
        Answerer a;
        a.Then<sizekeyWin>([element](sizekeyWin& w) {
             w.PushButton1[element]->Push();
             w.PushButton2->Push();
         })
            .Then<ActionWin>(std::move(user))
            .Start();
        // Runs only after Start, because this call does not return until the window has closed.
        main->PushButton4_Action();
        EXPECT_TRUE(a.Done());
        EXPECT_EQ(OpenWindow<ActionWin>(), nullptr) << "the editor is closed after every edit";
        EXPECT_EQ(OpenWindow<sizekeyWin>(), nullptr) << "Done closes the window";
    }
    std::shared_ptr<Main> main;
};

TEST_F(SizeKeyTest, TwelveRowsOfLabelAndButtonWithTheLastRowTwoPixelsLower) {
    // Opened directly, without the modal path through the main window, so no Answerer is needed;
    // pushing Done at the end must close it.
    auto w = sizekeyWin::Instance();
    EXPECT_EQ(w->Title(), "Set Action Keys");
    for (int i = 0; i < 12; ++i) {
        auto* label =
            dynamic_cast<platform::StaticText*>(w->ControlNamed("StaticText" + std::to_string(i + 1)));
        // The twelve buttons form one control array named PushButton1, told apart by index; the
        // labels are separate controls StaticText1 to StaticText12.
        auto* button = dynamic_cast<platform::PushButton*>(w->ControlNamed("PushButton1", i));
        ASSERT_TRUE(label && button) << i;
        EXPECT_EQ(label->Text(), "F" + std::to_string(i + 1) + ":");
        EXPECT_EQ(button->Caption(), "Set Action...");
        EXPECT_EQ(button->Index(), i);
        EXPECT_EQ(button->Top(), label->Top() + 2);
        EXPECT_EQ(button->Left(), label->Left() + 34);
    }
    EXPECT_EQ(w->StaticTexts[11]->Top(), w->StaticTexts[5]->Top() + 2) << "F12 beside F6";
    EXPECT_EQ(w->PushButton1[11]->Top(), w->PushButton1[5]->Top() + 2);
    EXPECT_TRUE(w->PushButton2->IsDefault());
    w->PushButton2->Push();
    EXPECT_TRUE(w->IsClosed());
}

// Each button edits its own key's record and no other; nothing reaches record 0.
TEST_F(SizeKeyTest, ButtonOfElementIEditsTheRecordOfKeyIPlusOne) {
    // Thirteen steps in one Answerer. The window step pushes all twelve buttons in a single act,
    // and each push opens an editor that the next ActionWin step answers. Because steps run in
    // order, step i + 1 answers the editor of element i.
    Answerer a;
    a.Then<sizekeyWin>([](sizekeyWin& w) {
        for (int i = 0; i < 12; ++i) {
            w.PushButton1[i]->Push();
        }
        w.PushButton2->Push();
    });
    for (int i = 0; i < 12; ++i) {
        a.Then<ActionWin>([i](ActionWin& e) {
            EXPECT_EQ(e.EditField2->Text(), "400") << "a fresh editor for every key";
            // For example, i = 0 types 1001 into the editor for F1, so record 1 must end with
            // width 1001. i = 11 types 1012 for record 12.
            e.EditField2->SetText(Str(1000 + i + 1));
            e.PushButton1->Push();
        });
    }
    a.Start();
    main->PushButton4_Action();
    // ASSERT rather than EXPECT, so the record checks are skipped when some editor never came up.
    ASSERT_TRUE(a.Done());
    // Record 0 keeps its starting width because no button edits it.
    EXPECT_EQ(Record(0).value[1], 400.0);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(Record(k).value[1], 1000.0 + k) << "F" << k;
    }
}

TEST_F(SizeKeyTest, TheEditorShowsTheRecordAndOkWritesEveryFieldBack) {
    // Record 7 is the one behind element 6. Record 6 is saved first to show that the edit touches
    // only its own record.
    MakeUnusual(Record(7));
    const Fields neighbour = Of(Record(6));
    Edit(6, [](ActionWin& e) {
        // Filled from record 7.
        EXPECT_EQ(e.EditField2->Text(), "1024");
        EXPECT_EQ(e.EditField3->Text(), "77");
        EXPECT_EQ(e.PopupMenu1->Text(), "Auto Pan");
        const bool active[8] = {true, false, true, false, true, false, true, false};
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(e.CheckBox4[i]->Value(), active[i]) << "switch " << i;
        }
        EXPECT_FALSE(e.CheckBox1->Value());
        EXPECT_TRUE(e.CheckBox2->Value());
        EXPECT_FALSE(e.CheckBox3->Value());
        EXPECT_TRUE(e.CheckBox5->Value());
        EXPECT_EQ(e.PosX, 31);
        EXPECT_EQ(e.PosY, -12);
        EXPECT_EQ(e.cursorSelection, "Arrow.kvz");
        EXPECT_FALSE(e.btnreturn);

        // Every control changed, then OK by its key.
        e.EditField2->SetText("640");
        e.EditField3->SetText("480");
        // List index 3 is stored as value(3) = 3. The other changes flip each switch and tbool(1)
        // to tbool(4), while element 0 of each array keeps its old value.
        e.PopupMenu1->SetListIndex(3);
        for (int i = 0; i < 8; ++i) {
            e.CheckBox4[i]->SetValue(!active[i]);
        }
        e.CheckBox1->SetValue(true);
        e.CheckBox2->SetValue(false);
        e.CheckBox3->SetValue(true);
        e.CheckBox5->SetValue(false);
        e.PosX = 200;
        e.PosY = 100;
        e.cursorSelection = "Hand.kvz";
        EXPECT_TRUE(TypeKeys("Return"));
    });
    // Element 0 of each array and stringValue(1) are not the editor's.
    EXPECT_EQ(Of(Record(7)), (Fields{{true, false, true, false, true, false, true, false, true},
                                     {true, true, false, true, false},
                                     {9, 640, 480, 3},
                                     200,
                                     100,
                                     "Hand.kvz",
                                     "one"}));
    // The row above must be unchanged: an off-by-one in the button-to-record mapping would show up
    // here.
    EXPECT_EQ(Of(Record(6)), neighbour);
}

// However the editor is left other than by OK, the record stays as it was.
struct LeaveCase {
    const char* name;
    const char* keys; // typed into the editor, or empty
    int button;       // pressed in code when no keys: 1 OK, 2 Cancel, 0 the window closed
    bool stored;
    friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
};

class SizeKeyLeave : public SizeKeyTest, public ::testing::WithParamInterface<LeaveCase> {};

// Each change maps to one stored field. The width 1 goes to value(1), list index 0 to value(3),
// CheckBox4(0) to isActive(1), and the cleared cursor to stringValue(2).
TEST_P(SizeKeyLeave, OnlyOkStores) {
    const auto& c = GetParam();
    MakeUnusual(Record(3));
    const Fields before = Of(Record(3));
    Edit(2, [&](ActionWin& e) {
        e.EditField2->SetText("1");
        e.PopupMenu1->SetListIndex(0);
        e.CheckBox4[0]->SetValue(false);
        e.cursorSelection.clear();
        if (*c.keys) {
            EXPECT_TRUE(TypeKeys(c.keys));
        } else if (c.button == 1) {
            e.PushButton1->Push();
        } else if (c.button == 2) {
            e.PushButton2->Push();
        } else {
            e.Close();
        }
    });
    // Only OkButton sets stored. Escape leaves the editor by its key, and Closed calls Close with
    // no button pressed.
    if (c.stored) {
        EXPECT_EQ(Record(3).value[1], 1.0);
        EXPECT_EQ(Record(3).value[3], 0.0);
        EXPECT_FALSE(Record(3).isActive[1]);
        EXPECT_EQ(Record(3).stringValue[2], "") << "an empty cursor name is stored too";
    } else {
        EXPECT_EQ(Of(Record(3)), before);
        // And the next edit of the key shows the old values.
        Edit(2, [](ActionWin& e) {
            EXPECT_EQ(e.EditField2->Text(), "1024");
            EXPECT_EQ(e.cursorSelection, "Arrow.kvz");
            e.PushButton2->Push();
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SizeKeyLeave,
                         ::testing::Values(LeaveCase{"OkButton", "", 1, true},
                                           LeaveCase{"CancelButton", "", 2, false},
                                           LeaveCase{"Escape", "Escape", 0, false},
                                           LeaveCase{"Closed", "", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The width and height fields go through the number conversions both ways, whatever their switch.
struct SizeCase {
    const char* name;
    double recordWidth;
    const char* shown; // what the field shows for it
    const char* typed;
    double stored;
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class SizeKeySizes : public SizeKeyTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeKeySizes, WidthTextRoundTrip) {
    const auto& c = GetParam();
    // Record 12 is reached through element 11, the F12 row.
    Record(12).value[1] = c.recordWidth;
    Edit(11, [&](ActionWin& e) {
        // Whole values show with no fraction, so 400 shows as "400" and 12.5 as "12.5".
        EXPECT_EQ(e.EditField2->Text(), c.shown);
        EXPECT_FALSE(e.CheckBox4[0]->Value());
        e.EditField2->SetText(c.typed);
        e.PushButton1->Push();
    });
    // Only the leading digits count when the text is read back: "320px" stores 320, and "abc",
    // having no digits, stores 0.
    EXPECT_EQ(Record(12).value[1], c.stored);
    EXPECT_FALSE(Record(12).isActive[1]) << "the switch stays off";
}

INSTANTIATE_TEST_SUITE_P(Texts, SizeKeySizes,
                         ::testing::Values(SizeCase{"WholeNumber", 400, "400", "640", 640},
                                           SizeCase{"Fraction", 12.5, "12.5", "33.25", 33.25},
                                           SizeCase{"Negative", -5, "-5", "-8", -8},
                                           SizeCase{"NoNumber", 0, "0", "abc", 0},
                                           SizeCase{"LeadingDigits", 1, "1", "320px", 320}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
