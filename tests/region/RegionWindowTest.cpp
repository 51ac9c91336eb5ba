// The region window of the running program: the dimmed desktop picture, moving and resizing the
// rectangle with the pointer and the arrow keys, accepting and cancelling with the raw keys, the
// contextual menu. Each test runs in its own process (gtest_discover_tests).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <limits>

#include "RegionTestSupport.h"
#include "TestApp.h"
#include "app/Quorvane_Module.h"
#include "platform/PluginKit.h"
#include "recording/Main.h"
#include "recording/screenWin.h"

using namespace regiontest;
using platform::Color;
using platform::RGB;

namespace {

struct Rect {
    int l, t, w, h;
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.l << ", " << r.t << ", " << r.w << ", " << r.h << ")";
}

Rect CanvasRect(screenWin& region) {
    auto& c = *region.Canvas1;
    return {c.Left(), c.Top(), c.Width(), c.Height()};
}

class RegionWindow : public ::testing::Test {
protected:
    void SetUp() override {
        testapp::StartProgram();
        region = screenWin::Instance();
        region->cursorVis = false;
        region->donthide = false;
    }
    void TearDown() override {
        if (region && region->Visible()) {
            region->doClose();
        }
    }
    std::shared_ptr<screenWin> region;
};

// Presses the left button at one point, drags to another and lets go, one step at a time, so
// that the window reads the pointer where each event happened.
void Drag(int x1, int y1, int x2, int y2) {
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(x1) + " " + std::to_string(y1)));
    Pump(60);
    ASSERT_TRUE(Xdo("mousedown 1"));
    Pump(60);
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(x2) + " " + std::to_string(y2)));
    Pump(60);
    ASSERT_TRUE(Xdo("mouseup 1"));
    Pump(60);
}

} // namespace

TEST_F(RegionWindow, LoadCoversTheDesktopWithTheDimmedScreenshotAndPlacesTheRectangle) {
    auto pattern = ShowPattern(100, 100, 600, 400);
    ASSERT_TRUE(OpenRegion(*region, 147, 147, 206, 106));

    EXPECT_EQ(region->Left(), 0);
    EXPECT_EQ(region->Top(), 0);
    EXPECT_EQ(region->Width(), Quorvane_Module::ScreenWidth());
    EXPECT_EQ(region->Height(), Quorvane_Module::ScreenHeight());
    EXPECT_EQ(CanvasRect(*region), (Rect{147, 147, 206, 106}));
    EXPECT_TRUE(Quorvane_Module::screenSelectionVisible);
    EXPECT_FALSE(Main::Instance()->Visible());
    ASSERT_TRUE(region->screenpict);
    EXPECT_EQ(region->screenpict->Width(), region->Width());
    EXPECT_EQ(region->screenpict->Pixel(120, 130), PatternColor(120, 130));

    // What the screen shows: the desktop dimmed, the rectangle bright inside a black, yellow,
    // black frame, white corner handles.
    struct Probe {
        int x, y;
        Color expected;
    };
    const Probe probes[] = {
        {120, 130, Dimmed(PatternColor(120, 130))}, // outside the rectangle
        {650, 450, Dimmed(PatternColor(650, 450))},
        {200, 180, PatternColor(200, 180)}, // inside the frame
        {160, 150, PatternColor(160, 150)}, // the capture rectangle's top row, past the handle
        {200, 147, RGB(0, 0, 0)},           // frame, outermost
        {200, 148, RGB(255, 255, 0)},       // frame, middle
        {200, 149, RGB(0, 0, 0)},           // frame, innermost
        {149, 149, RGB(255, 255, 255)},     // top-left handle's inside
        {147 + 206 - 4, 147 + 106 - 4, RGB(255, 255, 255)}, // bottom-right handle's inside
        {147 + 206 - 1, 147 + 106 - 4, RGB(0, 0, 0)},       // its outline
    };
    bool shown = WaitFor([&] {
        auto shot = platform::ScreenshotRectMBS(0, 0, region->Width(), region->Height());
        return shot && Near(shot->Pixel(200, 180), PatternColor(200, 180), 0) &&
               Near(shot->Pixel(120, 130), Dimmed(PatternColor(120, 130)), 2);
    });
    ASSERT_TRUE(shown) << "the region window never showed over the desktop";
    auto shot = platform::ScreenshotRectMBS(0, 0, region->Width(), region->Height());
    for (const auto& p : probes) {
        EXPECT_TRUE(Near(shot->Pixel(p.x, p.y), p.expected, 2))
            << "at (" << p.x << ", " << p.y << "): " << std::hex << shot->Pixel(p.x, p.y) << " instead of "
            << p.expected;
    }
}

// The main window's pointer picture goes into both pictures, through its mask and undimmed, only
// when the opener asks for it.
TEST_F(RegionWindow, PointerPictureIsDrawnUndimmedOnlyWhenAsked) {
    auto pattern = ShowPattern(100, 100, 600, 400);
    auto pointer = std::make_shared<platform::Picture>(10, 10);
    pointer->Graphics().ForeColor = RGB(0, 255, 0);
    pointer->Graphics().FillRect(0, 0, 10, 10);
    auto& mask = pointer->Mask(true)->Graphics(); // black: opaque
    mask.ForeColor = RGB(255, 255, 255);
    mask.FillRect(5, 0, 5, 10); // the right half is transparent
    Main::Instance()->MousePic = pointer;
    Quorvane_Module::CursorOffsetX = -2;
    Quorvane_Module::CursorOffsetY = 3;
    ASSERT_TRUE(Xdo("mousemove 400 300"));
    Pump(100);
    // The picture's top-left corner: the pointer less 1, plus the offset.
    const int opaqueX = 397 + 1, clearX = 397 + 7, y = 302 + 4;
    for (bool vis : {true, false}) {
        SCOPED_TRACE(vis ? "cursorVis" : "no cursorVis");
        region->cursorVis = vis;
        region->load();
        ASSERT_TRUE(region->screenpict && region->Backdrop());
        Color under = PatternColor(opaqueX, y);
        EXPECT_EQ(region->screenpict->Pixel(opaqueX, y), vis ? RGB(0, 255, 0) : under);
        EXPECT_EQ(region->screenpict->Pixel(clearX, y), PatternColor(clearX, y));
        EXPECT_TRUE(Near(region->Backdrop()->Pixel(opaqueX, y), vis ? RGB(0, 255, 0) : Dimmed(under), 2));
        EXPECT_TRUE(Near(region->Backdrop()->Pixel(clearX, y), Dimmed(PatternColor(clearX, y)), 2));
        region->doClose();
    }
}

TEST_F(RegionWindow, PointerDragsMoveResizeAndDrawTheRectangle) {
    // Global points; the window lies at (0, 0) over the 1440 x 900 desktop.
    struct Case {
        const char* what;
        Rect start;
        int x1, y1, x2, y2;
        Rect expected;
    };
    const Case cases[] = {
        {"move", {97, 97, 206, 106}, 200, 150, 250, 180, {147, 127, 206, 106}},
        {"move stops at the left edge", {97, 97, 206, 106}, 200, 150, 0, 150, {-3, 97, 206, 106}},
        {"move stops at the bottom-right", {97, 97, 206, 106}, 200, 150, 1439, 899, {1237, 797, 206, 106}},
        {"column 7 of the top row moves", {97, 97, 206, 106}, 104, 97, 114, 107, {107, 107, 206, 106}},
        {"top-left corner", {97, 97, 206, 106}, 103, 103, 53, 63, {47, 57, 256, 146}},
        {"top-left past the far corner keeps the far edges",
         {97, 97, 206, 106},
         100,
         100,
         500,
         400,
         {284, 184, 19, 19}},
        {"top-left stops at the desktop's edge", {10, 10, 106, 106}, 16, 16, 0, 0, {-3, -3, 119, 119}},
        {"top-right corner", {97, 97, 206, 106}, 297, 99, 357, 59, {97, 57, 266, 146}},
        {"bottom-left corner", {97, 97, 206, 106}, 99, 197, 59, 257, {57, 97, 246, 166}},
        {"bottom-right corner", {97, 97, 206, 106}, 301, 201, 331, 181, {97, 97, 236, 86}},
        {"rubber band outside the rectangle", {97, 97, 206, 106}, 600, 500, 500, 450, {497, 447, 106, 56}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenRegion(*region, c.start.l, c.start.t, c.start.w, c.start.h));
        Drag(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(CanvasRect(*region), c.expected);
        // The rectangle's picture follows its place and size.
        auto backdrop = region->Canvas1->Backdrop();
        ASSERT_TRUE(backdrop);
        EXPECT_EQ(backdrop->Width(), c.expected.w);
        EXPECT_EQ(backdrop->Height(), c.expected.h);
        region->doClose();
        Pump(200);
    }
}

TEST_F(RegionWindow, ArrowKeysNudgeTheRectangleAndKeepItsSize) {
    ASSERT_TRUE(OpenRegion(*region, 97, 97, 206, 106));
    ASSERT_TRUE(Xdo("key --delay 20 Left Left Left Up Down Down Right"));
    EXPECT_TRUE(WaitFor([&] {
        return CanvasRect(*region) == Rect{95, 98, 206, 106};
    })) << CanvasRect(*region);
    // Nothing bounds them: off the desktop by any amount.
    ASSERT_TRUE(OpenRegion(*region, -3, -3, 106, 106));
    ASSERT_TRUE(Xdo("key --delay 20 Left Up Up"));
    EXPECT_TRUE(WaitFor([&] {
        return CanvasRect(*region) == Rect{-4, -5, 106, 106};
    })) << CanvasRect(*region);
}

// "Set Region..." as the user runs it: the keys below go to the region window while the main
// window's handler waits in ShowModal, then the handler writes the rectangle back.
struct SetRegionCase {
    const char* name;
    const char* keys;
    bool accepted;
    int posX, posY;
};

void PrintTo(const SetRegionCase& c, std::ostream* os) {
    *os << c.name;
}

class SetRegion : public RegionWindow, public ::testing::WithParamInterface<SetRegionCase> {};

TEST_P(SetRegion, KeysAcceptOrCancelAndTheRegionComesBack) {
    const auto& c = GetParam();
    auto main = Main::Instance();
    main->posX = 10;
    main->posY = 20;
    main->EditField2->SetText("800");
    main->EditField3->SetText("600");
    main->CheckBox5->SetValue(false);
    bool typed = false;
    QTimer::singleShot(0, [&] {
        if (WaitFor([&] { return RegionHasFocus(*region); })) {
            EXPECT_EQ(CanvasRect(*region), (Rect{7, 17, 806, 606}));
            typed = Xdo(std::string("key --delay 20 ") + c.keys);
        }
        if (!typed) {
            region->Cancel(); // ends the modal loop, so the test can fail rather than hang
        }
    });
    main->PushButton2_Action();
    ASSERT_TRUE(typed);
    EXPECT_EQ(region->btnreturn, c.accepted);
    EXPECT_EQ(main->posX, c.posX);
    EXPECT_EQ(main->posY, c.posY);
    EXPECT_EQ(main->EditField2->Text(), "800");
    EXPECT_EQ(main->EditField3->Text(), "600");
    EXPECT_FALSE(region->Visible());
    EXPECT_FALSE(Quorvane_Module::screenSelectionVisible);
    EXPECT_TRUE(main->Visible());
    EXPECT_EQ(main->Timer2->Mode(), 2);
}

INSTANTIATE_TEST_SUITE_P(Keys, SetRegion,
                         ::testing::Values(SetRegionCase{"Return", "Return", true, 10, 20},
                                           SetRegionCase{"Space", "space", true, 10, 20},
                                           SetRegionCase{"MovedToTheCornerThenKeypadEnter",
                                                         "Left Left Left Left Left Left Left Left Left Left "
                                                         "Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up "
                                                         "Up Up Up KP_Enter",
                                                         true, 0, 0},
                                           SetRegionCase{"MovedThenEscape", "Left Up Escape", false, 10, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegionWindow, RawKeysDoNothingWhileNoRegionWindowIsUp) {
    ASSERT_TRUE(OpenRegion(*region, 97, 97, 206, 106));
    region->doClose();
    region->btnreturn = false;
    auto main = Main::Instance();
    main->Show();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() != nullptr; }));
    main->PushButton1->SetFocus();
    ASSERT_TRUE(Xdo("key --delay 20 Return space Escape"));
    Pump(300);
    EXPECT_FALSE(region->btnreturn);
    EXPECT_FALSE(region->Visible());
}

// The menu bar is hidden over the region window, but its shortcuts reach the window's handlers.
TEST_F(RegionWindow, MenuShortcutsSelectAllRevertAndClose) {
    ASSERT_TRUE(OpenRegion(*region, 97, 97, 206, 106));
    const int w = region->Width(), h = region->Height();
    ASSERT_TRUE(Xdo("key ctrl+a"));
    EXPECT_TRUE(WaitFor([&] {
        return CanvasRect(*region) == Rect{-3, -3, w + 6, h + 6};
    })) << CanvasRect(*region);
    ASSERT_TRUE(Xdo("key ctrl+z"));
    EXPECT_TRUE(WaitFor([&] {
        return CanvasRect(*region) == Rect{97, 97, 206, 106};
    })) << CanvasRect(*region);
    region->btnreturn = true;
    ASSERT_TRUE(Xdo("key ctrl+w"));
    EXPECT_TRUE(WaitFor([&] { return !region->Visible(); }));
    EXPECT_FALSE(region->btnreturn);
}

// The contextual menu's Accept and Cancel run 100 ms later; a raw key in between has already
// answered this opening, so the late one must not act a second time.
TEST_F(RegionWindow, AcceptAndCancelActOncePerOpening) {
    auto main = Main::Instance();
    ASSERT_TRUE(OpenRegion(*region, 97, 97, 206, 106));
    // The key is typed first and waits in the queue until the event loop runs again: xdotool
    // itself can take longer than the 100 ms on a busy machine.
    ASSERT_TRUE(Xdo("key Return"));
    region->ContextualMenu1_Action("Cancel");
    ASSERT_TRUE(WaitFor([&] { return !region->Visible(); }));
    Pump(300); // the menu's Cancel is due after 100 ms
    EXPECT_TRUE(region->btnreturn) << "the late Cancel undid the accepted region";

    // A late Accept after Return: a second accept would run the hand-over again, which for a
    // recording start means a second recording. The key poll shows whether it ran.
    ASSERT_TRUE(OpenRegion(*region, 97, 97, 206, 106));
    ASSERT_TRUE(Xdo("key Return"));
    region->ContextualMenu1_Action("Accept");
    ASSERT_TRUE(WaitFor([&] { return !region->Visible(); }));
    main->Timer2->SetMode(0);
    Pump(300);
    EXPECT_EQ(main->Timer2->Mode(), 0) << "accept ran twice in one opening";

    // A new opening answers again.
    ASSERT_TRUE(OpenRegion(*region, 97, 97, 206, 106));
    region->btnreturn = false;
    ASSERT_TRUE(Xdo("key Return"));
    EXPECT_TRUE(WaitFor([&] { return region->btnreturn && !region->Visible(); }));
}

// Copy from the contextual menu, on a rectangle that reaches past the desktop's left edge: the
// clipboard gets the undimmed screenshot inside the frame, black where there is no screen.
TEST_F(RegionWindow, ContextualMenuCopyPutsTheRegionOnTheClipboard) {
    auto pattern = ShowPattern(0, 100, 600, 400);
    ASSERT_TRUE(OpenRegion(*region, -53, 147, 306, 106)); // capture (-50, 150) 300 x 100
    // The menu runs its own event loop: the row is clicked from a timer that runs inside it.
    QStringList rows;
    bool clicked = false;
    QTimer chooser;
    chooser.setInterval(20);
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
        chooser.stop();
        for (QAction* a : menu->actions()) {
            rows << (a->isSeparator() ? "-" : a->text());
            if (a->text() == "Copy") {
                QPoint at = menu->mapToGlobal(menu->actionGeometry(a).center());
                clicked =
                    Xdo("mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
            }
        }
    });
    chooser.start();
    ASSERT_TRUE(Xdo("mousemove 900 700 click 3"));
    ASSERT_TRUE(WaitFor([&] { return clicked; }));
    EXPECT_EQ(rows.join(",").toStdString(), "Revert,-,Copy,Select All,-,Accept,Cancel,-,Save As Picture...");
    platform::PicturePtr clip;
    ASSERT_TRUE(WaitFor([&] {
        clip = platform::Clipboard().Picture();
        return clip && clip->Width() == 300;
    }));
    ASSERT_EQ(clip->Height(), 100);
    for (int y : {0, 50, 99}) {
        for (int x : {0, 49}) {
            EXPECT_EQ(clip->Pixel(x, y), RGB(0, 0, 0)) << x << "," << y;
        }
        for (int x : {50, 51, 200, 299}) {
            EXPECT_EQ(clip->Pixel(x, y), PatternColor(x - 50, y + 150)) << x << "," << y;
        }
    }
    EXPECT_TRUE(region->Visible()) << "Copy leaves the window up";
}

// "Save As Picture..." from the contextual menu: the dialog comes up above the region window, the
// name typed there (with Return, which must not accept the region) picks the format.
TEST_F(RegionWindow, SaveAsPictureWritesTheRegionInTheChosenFormat) {
    auto pattern = ShowPattern(100, 100, 600, 400);
    ASSERT_TRUE(OpenRegion(*region, 147, 147, 206, 106)); // capture (150, 150) 200 x 100
    region->btnreturn = false;
    auto file = testapp::TempDir() / "shot.jpg";
    bool chosen = false, typed = false, dialogOnTop = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!chosen) {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions()) {
                    if (a->text() == "Save As Picture...") {
                        QPoint at = menu->mapToGlobal(menu->actionGeometry(a).center());
                        chosen = Xdo("mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
                                     " click 1");
                    }
                }
            }
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || QApplication::activeWindow() != dialog) {
            return;
        }
        driver.stop();
        Pump(300);
        // On screen is the dialog, not the region window under it.
        QImage drawn = dialog->grab().toImage();
        QRect g = dialog->geometry();
        auto shot = platform::ScreenshotRectMBS(g.x(), g.y(), g.width(), g.height());
        dialogOnTop = shot != nullptr;
        for (auto [x, y] :
             {std::pair{g.width() / 2, g.height() / 2}, {20, g.height() - 20}, {g.width() - 30, 20}}) {
            dialogOnTop = dialogOnTop && shot->Pixel(x, y) == (drawn.pixel(x, y) & 0xFFFFFF);
        }
        typed = Xdo("key --delay 20 ctrl+a") && Xdo("type --delay 10 '" + file.string() + "'") &&
                Xdo("key Return");
    });
    driver.start();
    ASSERT_TRUE(Xdo("mousemove 900 700 click 3"));
    ASSERT_TRUE(WaitFor([&] { return typed && std::filesystem::exists(file); }, 8000));
    EXPECT_TRUE(dialogOnTop);
    EXPECT_EQ(testapp::ReadFile(file).substr(0, 3), "\xFF\xD8\xFF");
    auto back = platform::Picture::Open(*platform::FolderItem::FromPath(file));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), 200);
    EXPECT_EQ(back->Height(), 100);
    EXPECT_TRUE(Near(back->Pixel(100, 50), PatternColor(250, 200), 24));
    Pump(200);
    EXPECT_TRUE(region->Visible());
    EXPECT_FALSE(region->btnreturn) << "the Return typed in the dialog accepted the region";
    EXPECT_TRUE(Quorvane_Module::screenSelectionVisible);
}

// Another program keeps the keyboard focus over the region window (a busy machine, a window
// manager that refuses the focus): the region window holds the keyboard, so Return reaches it,
// and gives it back when it goes.
TEST_F(RegionWindow, KeysReachTheRegionWithAnotherProgramInFront) {
    OtherProgram other;
    ASSERT_TRUE(other.Activate());
    region->oX = 97;
    region->oY = 97;
    region->oW = 206;
    region->oH = 106;
    region->load();
    region->Show();
    ASSERT_TRUE(WaitFor([&] { return region->Visible(); }));
    Pump(300);
    // The other program takes the focus back.
    ASSERT_TRUE(other.Activate());
    region->btnreturn = false;
    ASSERT_TRUE(Xdo("key --delay 20 Left Up Return"));
    EXPECT_TRUE(WaitFor([&] { return region->btnreturn && !region->Visible(); }));
    EXPECT_EQ(CanvasRect(*region), (Rect{96, 96, 206, 106}));
    EXPECT_FALSE(other.Ended()) << "the other program got the region window's keys";
    // The keyboard is free again: the other program gets its own Return.
    Pump(200);
    ASSERT_TRUE(other.Activate());
    ASSERT_TRUE(Xdo("key Return"));
    EXPECT_TRUE(WaitFor([&] { return other.Ended(); }, 3000)) << "the other program did not get its Return";
}

// The window manager hands the focus on after the region window took it (a busy one hears late
// of the main window hidden for the region window): the region window takes it back, so that the
// keys it holds and its look go together.
TEST_F(RegionWindow, TheFocusMovedAwayWhileItIsUpComesBack) {
    OtherProgram other;
    ASSERT_TRUE(other.Started());
    ASSERT_TRUE(WaitFor([&] { return other.Shown(); }));
    ASSERT_TRUE(OpenRegion(*region, 97, 97, 206, 106));
    const auto focus = [] {
        QProcess xdotool;
        xdotool.start("xdotool", {"getwindowfocus"});
        xdotool.waitForFinished(5000);
        return xdotool.readAllStandardOutput().trimmed().toULongLong();
    };
    // As the window manager does it: the focus set straight on the other program's window.
    ASSERT_TRUE(Xdo("windowfocus " + std::to_string(other.Window())));
    EXPECT_TRUE(WaitFor([&] { return focus() == region->Handle(); })) << other.Describe();
}

// Space held down to accept "Set Region...": its repeats and its release end with the region
// window and never push the focused "Set Region..." button (which would open the region again).
TEST_F(RegionWindow, HoldingSpaceToAcceptDoesNotPushTheFocusedButton) {
    auto main = Main::Instance();
    main->posX = 10;
    main->posY = 20;
    main->EditField2->SetText("800");
    main->EditField3->SetText("600");
    main->Show();
    ASSERT_TRUE(WaitFor([&] { return main->Visible() && QApplication::activeWindow() != nullptr; }));
    main->PushButton2->SetFocus();
    int openings = 0;
    bool typed = false;
    QTimer watch;
    watch.setInterval(50);
    bool wasVisible = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (region->Visible() && !wasVisible) {
            ++openings;
        }
        wasVisible = region->Visible();
        if (openings > 1) {
            region->Cancel(); // the second opening is the fault; end it so the test ends
        }
    });
    watch.start();
    QTimer::singleShot(0, [&] {
        if (WaitFor([&] { return RegionHasFocus(*region); })) {
            typed = Xdo("keydown space") && (Pump(900), true) && Xdo("keyup space");
        }
        if (!typed) {
            region->Cancel();
        }
    });
    main->PushButton2_Action();
    ASSERT_TRUE(typed);
    EXPECT_TRUE(region->btnreturn);
    Pump(1000);
    EXPECT_EQ(openings, 1) << "the held Space pushed \"Set Region...\" again";
    EXPECT_FALSE(region->Visible());
    // The button still answers a Space of its own, once the main window has the keyboard back (a
    // busy manager gives it back late).
    EXPECT_TRUE(WaitFor([&] { return main->PushButton2->HasFocus(); }, 10000));
}

// A width of 99999999 (typed in the action editor before "Set Position", or in the main window's
// fields) and rectangles far off the desktop: the region window shows them at most as large as
// the desktop and on it, at once; sizes and places that fit stay as asked.
TEST_F(RegionWindow, RectanglesBeyondTheDesktopAreShownOnIt) {
    const int sw = Quorvane_Module::ScreenWidth(), sh = Quorvane_Module::ScreenHeight();
    struct Case {
        int oX, oY, oW, oH;
        Rect shown;
    } cases[] = {{97, 97, 206, 106, {97, 97, 206, 106}},
                 {-53, 147, 306, 106, {-53, 147, 306, 106}}, // partly off: as asked
                 {-3, -3, 100000005, 100000005, {-3, -3, sw + 6, sh + 6}},
                 {std::numeric_limits<int>::max(), 10, 206, 106, {sw + 3 - 206, 10, 206, 106}},
                 {std::numeric_limits<int>::min(), 10, 206, 106, {-3, 10, 206, 106}},
                 {10, 10, -50, 0, {10, 10, 6, 6}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.shown));
        ASSERT_TRUE(OpenRegion(*region, c.oX, c.oY, c.oW, c.oH));
        EXPECT_EQ(CanvasRect(*region), c.shown);
        region->doClose();
        Pump(200);
    }
}
