// "Options..." and the capture settings dialog, with the real window: filled from the main
// window, answered by keys and clicks, read back on OK only.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CaptureTestSupport.h"
#include "TestApp.h"
#include "app/Quorvane_Module.h"
#include "recording/Main.h"
#include "recording/MovieSet.h"

using namespace platform;
using namespace capturetest;

namespace {

// Scans every open window for a MovieSet; the tests use it to tell that the dialog has ended, and
// the guard uses it to tell that it has not.
bool DialogOpen() {
    for (int i = 0; i < WindowCount(); ++i) {
        if (std::dynamic_pointer_cast<MovieSet>(WindowAt(i))) {
            return true;
        }
    }
    return false;
}

// Runs "Options..."; `user` acts on the dialog while it is up and ends it.
void RunOptions(Main& main, std::function<void(MovieSet&)> user) {
    // Both timers and the captured `user` are locals taken by reference, so they can only be used
    // while PushButton7_Action is still running the dialog; act waits out its period so that the
    // dialog has come up.
    Timer act, guard;
    act.SetPeriod(200);
    act.Action = [&] { user(*MovieSet::Instance()); };
    act.SetMode(1);
    // A failed step above must not leave the test waiting for ever.
    guard.SetPeriod(20000);
    guard.Action = [] {
        if (DialogOpen()) {
            ADD_FAILURE() << "the dialog was not ended";
            // PushButton2 is the button the cancel test ends the dialog with, so main's values
            // stay unwritten and PushButton7_Action can return.
            MovieSet::Instance()->PushButton2->Push();
        }
    };
    guard.SetMode(1);
    main.PushButton7_Action();
}

void Press(const std::string& key) {
    // With --sync, xdotool waits until a window titled exactly "Capture Settings" exists and is
    // activated, so the key reaches the dialog and not whichever window held the focus.
    Shell("xdotool search --sync --name '^Capture Settings$' windowactivate --sync key " + key);
}

class MovieSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        testapp::StartProgram();
        main = Main::Instance();
        // "png " is listed twice, at rows 1 and 3, so the tests can see which row the dialog picks
        // for a code listed more than once; codes are four characters, padded with a space.
        main->compressionTypes = {"mjpa", "png ", "raw ", "png "};
        main->compressionNames = {"Motion JPEG A", "PNG", "None", "PNG (second)"};
        main->Compression = "png ";
        main->Quality = 50;
        main->FPS = 15;
        main->isFitDimensions = false;
        main->FitWidth = 320;
        main->FitHeight = 240;
    }
    std::shared_ptr<Main> main;
};

TEST_F(MovieSetTest, OpensWithTheMainWindowsSettingsAndOkWritesTheChangesBack) {
    RunOptions(*main, [](MovieSet& w) {
        ASSERT_EQ(w.PopupMenu1->ListCount(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(w.PopupMenu1->List(i), Main::Instance()->compressionNames[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(w.PopupMenu1->ListIndex(), 3) << "the last row with the current code";
        EXPECT_EQ(w.Slider1->Value(), 50);
        EXPECT_EQ(w.QualityText->Text(), "50%");
        EXPECT_EQ(w.EditField1->Text(), "15");
        EXPECT_FALSE(w.CheckBox1->Value());
        EXPECT_EQ(w.EditField2->Text(), "320");
        EXPECT_EQ(w.EditField3->Text(), "240");
        // With isFitDimensions false, the width and height fields and their two labels open
        // disabled.
        for (Control* c :
             {static_cast<Control*>(w.EditField2.get()), static_cast<Control*>(w.EditField3.get()),
              static_cast<Control*>(w.StaticText3.get()), static_cast<Control*>(w.StaticText4.get())}) {
            EXPECT_FALSE(c->Enabled()) << c->Name();
        }

        w.PopupMenu1->SetListIndex(2);
        w.Slider1->SetValue(20);
        EXPECT_EQ(w.QualityText->Text(), "20%");
        w.EditField1->SetText("12");
        w.CheckBox1->SetValue(true);
        EXPECT_TRUE(w.EditField2->Enabled());
        EXPECT_TRUE(w.StaticText4->Enabled());
        w.EditField2->SetText("800");
        // "600.7" must come back as 600 in FitHeight: the fraction is dropped, not rounded up.
        w.EditField3->SetText("600.7");
        // Return is answered as OK: every change made above is written into main.
        Press("Return");
    });
    // Row 2 of the list holds "raw ", so the code is taken from the chosen row.
    EXPECT_EQ(main->Compression, "raw ");
    EXPECT_EQ(main->Quality, 20);
    // FPS holds a double, so the typed "12" reads back as 12.0.
    EXPECT_EQ(main->FPS, 12.0);
    EXPECT_TRUE(main->isFitDimensions);
    EXPECT_EQ(main->FitWidth, 800);
    EXPECT_EQ(main->FitHeight, 600);
    EXPECT_FALSE(DialogOpen());
}

TEST_F(MovieSetTest, CancelWritesNothingAndTheNextOpeningStartsAfresh) {
    RunOptions(*main, [](MovieSet& w) {
        w.PopupMenu1->SetListIndex(0);
        w.Slider1->SetValue(90);
        w.EditField1->SetText("5");
        w.CheckBox1->SetValue(true);
        w.EditField2->SetText("1");
        Press("Escape");
    });
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(main->Compression, "png ");
    EXPECT_EQ(main->Quality, 50);
    EXPECT_EQ(main->FPS, 15.0);
    EXPECT_FALSE(main->isFitDimensions);
    EXPECT_EQ(main->FitWidth, 320);

    RunOptions(*main, [](MovieSet& w) {
        EXPECT_EQ(w.Slider1->Value(), 50);
        EXPECT_EQ(w.EditField1->Text(), "15");
        // btnreturned starts false on each opening, so the earlier dialog's answer does not carry
        // over.
        EXPECT_FALSE(w.btnreturned);
        // A click on the background takes the insertion point out of the text field.
        w.EditField1->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return w.EditField1->HasFocus(); }));
        // The click lands 12 pixels in from the dialog's left edge and 200 down from its top, a
        // spot the test treats as background rather than any control.
        Shell("xdotool mousemove " + std::to_string(w.Left() + 12) + " " + std::to_string(w.Top() + 200) +
              " click 1");
        EXPECT_TRUE(WaitFor([&] { return !w.EditField1->HasFocus(); }));
        w.PushButton2->Push();
    });
    EXPECT_EQ(main->Quality, 50);
}

// Each case sets main's code list and current code, types a rate and a width, and gives the row
// the dialog must open on and what OK must write.
struct OkCase {
    const char* name;
    std::vector<std::string> types;
    std::string compression;
    std::string rateText, widthText;
    std::string expectedCompression;
    int expectedRow;
    double expectedFps;
    friend void PrintTo(const OkCase& c, std::ostream* os) { *os << c.name; }
};

class MovieSetOk : public MovieSetTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(MovieSetOk, OkReadsBackWhatTheDialogHolds) {
    const auto& c = GetParam();
    main->compressionTypes = c.types;
    // The names are set to the codes themselves, so each row reads as its code.
    main->compressionNames = c.types;
    main->Compression = c.compression;
    RunOptions(*main, [&](MovieSet& w) {
        // The row picked at opening: 0 when the current code is not listed, -1 when the list is
        // empty, otherwise the code's own row.
        EXPECT_EQ(w.PopupMenu1->ListIndex(), c.expectedRow);
        w.EditField1->SetText(c.rateText);
        w.EditField2->SetText(c.widthText);
        w.Slider1->SetValue(33);
        w.PushButton1->Push();
    });
    EXPECT_EQ(main->Compression, c.expectedCompression);
    // The rate is read from the typed text: "" gives 0, "99" gives 99, and "2x" gives 2 from its
    // leading number.
    EXPECT_EQ(main->FPS, c.expectedFps);
    EXPECT_EQ(main->Quality, 33);
    EXPECT_FALSE(main->isFitDimensions) << "the box stayed unchecked";
    // The width is expected to be what Val makes of the typed text, cut to an int, so "-8" stays
    // negative.
    EXPECT_EQ(main->FitWidth, static_cast<int>(Val(c.widthText)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovieSetOk,
    ::testing::Values(
        // A compressor that is not installed: the first row is chosen and taken.
        OkCase{"CompressorNotInstalled", {"mjpa", "png "}, "avc1", "", "100", "mjpa", 0, 0.0},
        // No compressors at all: no row, the compressor stays; the rest is taken.
        OkCase{"NoCompressors", {}, "avc1", "99", "abc", "avc1", -1, 99.0},
        OkCase{"Ordinary", {"mjpa", "png "}, "png ", "2x", "-8", "png ", 1, 2.0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The rate as the preferences file holds it: the big-endian Double after the version.
std::string RateInPreferences() {
    Quorvane_Module::SavePref(); // as File > Quit does
    // Comparing the raw eight bytes rather than the double lets a changed sign of zero or a
    // changed NaN count as a change, which == on doubles would miss.
    return testapp::ReadFile(testapp::PrefsPath()).substr(2, 8);
}

// OK with the frame-rate field untouched keeps the rate to the bit; the field shows it so that it
// reads back as the same number.
TEST_F(MovieSetTest, OkWithTheRateUntouchedKeepsItExactly) {
    const struct {
        double fps;
        const char* shown;
    } cases[] = {{-0.0, "-0"}, {29.97, "29.97"}, {-1, "-1"}, {std::nan(""), "nan"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        main->FPS = c.fps;
        const std::string before = RateInPreferences();
        RunOptions(*main, [&](MovieSet& w) {
            EXPECT_EQ(w.EditField1->Text(), c.shown);
            Press("Return");
        });
        EXPECT_FALSE(DialogOpen());
        EXPECT_EQ(RateInPreferences(), before);
        // NaN never equals itself, so only the other cases are checked for reading back to the
        // same value and sign.
        if (!std::isnan(c.fps)) {
            EXPECT_EQ(Val(c.shown), c.fps);
            EXPECT_EQ(std::signbit(Val(c.shown)), std::signbit(c.fps));
        }
    }
    // Typed over, the same text is read as typed.
    main->FPS = -0.0;
    RunOptions(*main, [](MovieSet& w) {
        w.EditField1->SetText("0");
        Press("Return");
    });
    // Typed over, "0" is taken as plus zero: only an untouched field keeps the sign of -0.0.
    EXPECT_EQ(main->FPS, 0.0);
    EXPECT_FALSE(std::signbit(main->FPS));
}

TEST_F(MovieSetTest, TheQualitySliderMovesByOneAPage) {
    RunOptions(*main, [](MovieSet& w) {
        w.Slider1->SetFocus();
        Press("Page_Up");
        // The key comes from another process, so the change is waited for, up to 2 s, rather than
        // read at once.
        EXPECT_TRUE(WaitFor([&] { return w.Slider1->Value() != 50; }, 2000));
        // Only the size of the step is fixed, not its direction, so the distance from 50 is
        // checked.
        EXPECT_EQ(std::abs(w.Slider1->Value() - 50), 1);
        EXPECT_EQ(w.QualityText->Text(), std::to_string(w.Slider1->Value()) + "%");
        w.PushButton2->Push();
    });
}
