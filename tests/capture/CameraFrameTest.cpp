// The camera frame on the test session's display: where it lies, what a screenshot of it shows
// (the ring over the windows beneath, nothing inside), clicks passing through it, and the focus
// staying where it was; and in recordings, where function keys move and resize the rectangle.
#include <gtest/gtest.h>

#include "CaptureTestSupport.h"
#include "TestApp.h"
#include "app/Quorvane_Module.h"
#include "platform/PluginKit.h"
#include "platform/ProcessManager.h"
#include "recording/ActionClass.h"
#include "recording/CameraFrame.h"
#include "recording/Main.h"

using namespace platform;
using namespace capturetest;

namespace {

constexpr Color kBeneath = RGB(40, 90, 200);
constexpr Color kBlack = RGB(0, 0, 0);
constexpr Color kYellow = RGB(255, 255, 0);

// The window the frame lies over: the whole screen in one colour, noting the clicks it gets.
class Beneath : public Window {
public:
    std::vector<std::pair<int, int>> clicks;
    std::string typed;

    bool Event_KeyDown(const std::string& key) override {
        typed += key;
        return true;
    }

protected:
    void Layout() override {
        WindowDesign d;
        d.Title = "Beneath";
        d.Width = Screen(0).Width;
        d.Height = Screen(0).Height;
        d.Frame = WindowFrame::Plain;
        d.Visible = false;
        ApplyDesign(d);
    }
    void CreateControls() override {
        canvas_ = AddControl<Canvas>("Canvas1");
        canvas_->SetBounds(0, 0, Screen(0).Width, Screen(0).Height);
        canvas_->Paint = [this](Graphics& g) {
            g.ForeColor = kBeneath;
            g.FillRect(0, 0, canvas_->Width(), canvas_->Height());
        };
        canvas_->MouseDown = [this](int x, int y) {
            clicks.emplace_back(x, y);
            return false;
        };
    }

private:
    std::shared_ptr<Canvas> canvas_;
};

std::uint64_t FrontWindow() {
    MemoryBlock psn(8);
    GetFrontProcess(psn);
    return psn.UInt64Value(0);
}

class CameraFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        testapp::StartProgram();
        beneath = NewWindow<Beneath>();
        beneath->SetLeft(0);
        beneath->SetTop(0);
        beneath->Show();
        ASSERT_TRUE(WaitFor([&] { return beneath->Visible() && FrontWindow() == beneath->Handle(); }));
        Settle();
    }
    void TearDown() override {
        CameraFrame::Instance()->Close();
        beneath->Close();
    }

    // The frame around the recorded rectangle (x, y, w, h), placed as the recording start does.
    std::shared_ptr<CameraFrame> FrameAround(int x, int y, int w, int h) {
        auto frame = CameraFrame::Instance();
        frame->Hide();
        frame->SetLeft(x - 3);
        frame->SetTop(y - 3);
        frame->SetSize(w, h);
        EXPECT_TRUE(WaitFor([&] { return frame->Visible(); }));
        Settle();
        return frame;
    }

    // Every on-screen pixel of rings 0 to 2 of the window (left, top, W, H) has its colour, and
    // ring 3, the outermost ring of the recorded rectangle, shows the window beneath.
    static void ExpectRings(const Picture& screen, int left, int top, int W, int H) {
        const Color colours[] = {kBlack, kYellow, kBlack, kBeneath};
        for (int r = 0; r < 4; ++r) {
            int wrong = 0;
            auto check = [&](int x, int y) {
                const int sx = left + x, sy = top + y;
                if (sx < 0 || sy < 0 || sx >= screen.Width() || sy >= screen.Height()) {
                    return;
                }
                if (screen.Pixel(sx, sy) != colours[r] && wrong++ == 0) {
                    ADD_FAILURE() << "ring " << r << " at (" << x << ", " << y << ") is " << std::hex
                                  << screen.Pixel(sx, sy) << ", not " << colours[r];
                }
            };
            for (int x = r; x < W - r; ++x) {
                check(x, r);
                check(x, H - 1 - r);
            }
            for (int y = r; y < H - r; ++y) {
                check(r, y);
                check(W - 1 - r, y);
            }
        }
    }

    std::shared_ptr<Beneath> beneath;
};

struct Region {
    const char* name;
    int x, y, w, h;
    friend void PrintTo(const Region& c, std::ostream* os) { *os << c.name; }
};

class CameraFrameRegion : public CameraFrameTest, public ::testing::WithParamInterface<Region> {};

TEST_P(CameraFrameRegion, RingLiesJustOutsideTheRecordedRectangle) {
    const Region r = GetParam();
    const auto before = FrontWindow();
    auto frame = FrameAround(r.x, r.y, r.w, r.h);
    EXPECT_EQ(frame->Left(), r.x - 3);
    EXPECT_EQ(frame->Top(), r.y - 3);
    EXPECT_EQ(frame->Width(), r.w + 6);
    EXPECT_EQ(frame->Height(), r.h + 6);
    auto screen = ScreenshotMBS();
    ASSERT_TRUE(screen);
    ExpectRings(*screen, r.x - 3, r.y - 3, r.w + 6, r.h + 6);
    // The middle of the recorded rectangle shows what lies beneath.
    EXPECT_EQ(screen->Pixel(std::max(r.x, 0) + r.w / 2, std::max(r.y, 0) + r.h / 2), kBeneath);
    EXPECT_EQ(FrontWindow(), before) << "showing the frame took the focus";
}

INSTANTIATE_TEST_SUITE_P(Regions, CameraFrameRegion,
                         ::testing::Values(Region{"Large", 100, 200, 640, 480},
                                           // Smaller than any window minimum: the ring still hugs it.
                                           Region{"Tiny", 300, 300, 20, 10},
                                           // At the screen's corner: the frame starts off screen.
                                           Region{"AtTheCorner", 0, 0, 100, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraFrameTest, ClicksAndKeysReachTheWindowBeneath) {
    FrameAround(100, 200, 640, 480);
    Shell("xdotool type --delay 20 abc");
    EXPECT_TRUE(WaitFor([&] { return beneath->typed == "abc"; })) << "typed: " << beneath->typed;
    for (auto [x, y] : {std::pair{420, 440}, std::pair{98, 198}}) { // inside, and on the ring
        beneath->clicks.clear();
        Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        EXPECT_TRUE(WaitFor([&] { return !beneath->clicks.empty(); })) << "at " << x << ", " << y;
        if (!beneath->clicks.empty()) {
            EXPECT_EQ(beneath->clicks.front(), std::pair(x, y));
        }
    }
}

TEST_F(CameraFrameTest, ANewSizeKeepsTheCornerAndErasesTheOldRing) {
    FrameAround(100, 200, 640, 480);
    auto frame = CameraFrame::Instance();
    frame->SetSize(200, 100);
    Settle();
    EXPECT_EQ(frame->Left(), 97);
    EXPECT_EQ(frame->Top(), 197);
    EXPECT_EQ(frame->Width(), 206);
    EXPECT_EQ(frame->Height(), 106);
    auto screen = ScreenshotMBS();
    ASSERT_TRUE(screen);
    ExpectRings(*screen, 97, 197, 206, 106);
    EXPECT_EQ(screen->Pixel(97 + 645, 400), kBeneath) << "the old ring is still there";
    EXPECT_EQ(screen->Pixel(400, 197 + 485), kBeneath) << "the old ring is still there";
}

// Recordings with the camera "Fixed" over the window beneath, in PNG so that colours survive, and
// the function key F3 pressed during them: the ring follows the rectangle and never shows in a
// recorded frame, and no frame is left on screen after the stop.
struct KeyCase {
    const char* name;
    int x, y, w, h;                       // the region recorded
    std::function<void(ActionClass&)> f3; // what F3 does
    bool undo;                            // F3 pressed a second time before the stop
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class CameraFrameRecording : public CameraFrameTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    void TearDown() override {
        Shell("xdotool keyup F3");
        CameraFrameTest::TearDown();
    }

    static void PressF3() {
        Shell("xdotool keydown F3");
        Settle(300); // the capture loop polls the key while it is held
        Shell("xdotool keyup F3");
        Settle(1000);
    }

    // The bytes of every frame of the movie, as RGB.
    static std::string DecodedFrames(const std::filesystem::path& movie) {
        return Shell("ffmpeg -v error -i '" + movie.string() + "' -f rawvideo -pix_fmt rgb24 -");
    }
};

TEST_P(CameraFrameRecording, TheRingFollowsAndIsNeverRecorded) {
    const KeyCase c = GetParam();
    auto main = Main::Instance();
    auto folder = testapp::TempDir();
    Quorvane_Module::SaveFolder = FolderItem::FromPath(folder);
    main->EditField2->SetText(std::to_string(c.w));
    main->EditField3->SetText(std::to_string(c.h));
    main->posX = c.x;
    main->posY = c.y;
    main->PopupMenu1->SetListIndex(0);
    Quorvane_Module::useCameraFrame = true; // as the start's first phase sets it for "Fixed"
    main->CheckBox1->SetValue(false);
    main->CheckBox4->SetValue(false);
    main->CheckBox5->SetValue(false);
    main->isFitDimensions = false;
    main->Compression = "png ";
    main->FPS = 15;
    main->MousePic = std::make_shared<Picture>(12, 19);
    c.f3(*Quorvane_Module::KeyActions[3]);
    // The test's own focus changes must not count as the user bringing the program forward.
    App().doneopening = false;

    main->DoRecord();
    ASSERT_EQ(main->PushButton1->Caption(), "Stop");
    Settle(1000);
    PressF3();
    if (c.undo) {
        PressF3();
    }
    main->PushButton1->Push();
    ASSERT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Record"; }));
    Settle(500);

    EXPECT_EQ(Shell("xdotool search --onlyvisible --name '^Camera$'"), "")
        << "a camera frame is left on screen";
    const auto movie = folder / "Quorvane.mov";
    ASSERT_TRUE(std::filesystem::exists(movie));
    const std::string rgb = DecodedFrames(movie);
    ASSERT_GT(rgb.size(), 0u);
    std::size_t yellow = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const auto r = static_cast<unsigned char>(rgb[i]), g = static_cast<unsigned char>(rgb[i + 1]),
                   b = static_cast<unsigned char>(rgb[i + 2]);
        if (r > 200 && g > 200 && b < 80) {
            ++yellow;
        }
    }
    EXPECT_EQ(yellow, 0u) << "the camera frame's ring was recorded";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CameraFrameRecording,
    ::testing::Values(
        // No key: the capture loop brings a region past the desktop's corner back onto it.
        KeyCase{"PastTheCorner", -40, -30, 400, 300, [](ActionClass&) {}, false},
        // Size keys still in force at the stop: the stop's undo must not make a frame anew.
        KeyCase{"WiderAtTheStop", 200, 150, 400, 300,
                [](ActionClass& r) {
                    r.isActive[1] = true;
                    r.value[1] = 600;
                },
                false},
        KeyCase{"TallerAtTheStop", 200, 150, 400, 300,
                [](ActionClass& r) {
                    r.isActive[2] = true;
                    r.value[2] = 100;
                },
                false},
        KeyCase{"FullScreenAtTheStop", 200, 150, 400, 300,
                [](ActionClass& r) {
                    r.isActive[4] = true;
                    r.tbool[2] = true;
                },
                false},
        KeyCase{"FullScreenUndone", 200, 150, 400, 300,
                [](ActionClass& r) {
                    r.isActive[4] = true;
                    r.tbool[2] = true;
                },
                true},
        KeyCase{"MovedAndBack", 200, 150, 400, 300,
                [](ActionClass& r) {
                    r.isActive[6] = true;
                    r.posX = 600;
                    r.posY = 400;
                },
                true},
        // A moving camera from a key: the frame goes, and comes back with "Fixed".
        KeyCase{"SmoothPanAndBack", 200, 150, 400, 300,
                [](ActionClass& r) {
                    r.isActive[5] = true;
                    r.value[3] = 1;
                    r.isActive[1] = true;
                    r.value[1] = 300;
                },
                true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
