// The start and the stop of a recording inside the test process, without the region window's
// keys: the snapshot of the settings, the track's size, the retiming, the file and the controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "TestApp.h"
#include "app/App.h"
#include "app/Quorvane_Module.h"
#include "movie/Compressors.h"
#include "platform/framework/X11Services_p.h"
#include "recording/ActionClass.h"
#include "recording/Main.h"
#include "recording/MovieSet.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/WaitFor.h"

using testsupport::Pump;

TEST(StartStop, SnapshotFittedTrackAndRetimedFile) {
    testapp::StartProgram();
    auto main = Main::Instance();
    auto folder = testapp::TempDir();
    Quorvane_Module::SaveFolder = platform::FolderItem::FromPath(folder);
    testapp::WriteFile(folder / "Quorvane.mov", "an older file"); // taken: the next name is used
    main->EditField2->SetText("1200");
    main->EditField3->SetText("900");
    main->CheckBox1->SetValue(true);
    main->CheckBox4->SetValue(false);
    main->posX = 20;
    main->posY = 30;
    // The test program has no resources folder beside it: a pointer picture of its own.
    main->MousePic = std::make_shared<platform::Picture>(12, 19);

    // The test process's own focus changes must not count as the user bringing the program to
    // the front, which stops a recording.
    App().doneopening = false;
    main->DoRecord();
    const ActionClass& snap = *Quorvane_Module::KeyActions[0];
    for (int i = 1; i <= 8; ++i) {
        EXPECT_TRUE(snap.isActive[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(snap.value[1], 1200);
    EXPECT_EQ(snap.value[2], 900);
    EXPECT_TRUE(snap.tbool[1]);
    EXPECT_EQ(snap.stringValue[2], "Default");
    EXPECT_EQ(snap.posX, 20);
    EXPECT_EQ(main->PushButton1->Caption(), "Stop");
    EXPECT_FALSE(main->EditField2->Enabled());
    EXPECT_EQ(main->MW, 1200); // the screen rectangle; the track is fitted
    EXPECT_EQ(main->w2, 640);
    EXPECT_EQ(main->h2, 480);

    Pump(1500);
    main->PushButton1->Push(); // a stop request, served by the record timer
    Pump(400);
    EXPECT_EQ(main->PushButton1->Caption(), "Record");
    EXPECT_TRUE(main->EditField2->Enabled());
    EXPECT_TRUE(main->frameTime.empty());

    auto movie = folder / "Quorvane 02.mov";
    ASSERT_TRUE(std::filesystem::exists(movie));
    std::string info = testsupport::CommandOutput(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=width,height,nb_read_frames "
        "-show_entries format=duration -of default=nw=1 '" +
        movie.string() + "'");
    EXPECT_NE(info.find("width=640"), std::string::npos)
        << info
        << testsupport::CommandOutput("ls -la '" + folder.string() + "'; ffprobe '" + movie.string() +
                                      "' 2>&1");
    EXPECT_NE(info.find("height=480"), std::string::npos) << info;
    double duration = std::stod(info.substr(info.find("duration=") + 9));
    EXPECT_GT(duration, 1.0) << info; // the frames last their capture times
    EXPECT_LT(duration, 2.5) << info;
}

// A pass of the capture loop asks the X server for the keyboard once and for the pointer at most
// once, however many function keys, modifiers and pointer readings it tests; a pass that makes a
// frame adds only the grab, and a region that stays put asks for the pointer only to draw it into
// a frame. Still, the function keys and the combination are seen.
TEST(StartStop, APassAsksTheServerOnceForTheKeysAndOnceForThePointer) {
    testapp::StartProgram();
    auto main = Main::Instance();
    Quorvane_Module::SaveFolder = platform::FolderItem::FromPath(testapp::TempDir());
    main->EditField2->SetText("320");
    main->EditField3->SetText("240");
    main->CheckBox1->SetValue(true);
    main->CheckBox4->SetValue(false);
    main->CheckBox5->SetValue(true);
    main->isFitDimensions = false;
    main->MousePic = std::make_shared<platform::Picture>(12, 19);
    App().doneopening = false;
    main->DoRecord();
    ASSERT_EQ(main->PushButton1->Caption(), "Stop");
    ASSERT_TRUE(testsupport::WaitFor([&] { return main->frameTime.size() >= 3; }, 20000));
    main->RecordTimer->SetMode(0); // the passes below are the test's own
    // The keys are read on the connection of the keyboard's trail, which the combination's states
    // come from too.
    const auto requestsSent = [] {
        return platform::X11()->display.RequestsSent() + platform::X11()->trail.RequestsSent();
    };
    const auto requestsOfAPass = [&](bool frameDue) {
        main->lticks2 = platform::Ticks() - 2;
        main->lticks = frameDue ? platform::Ticks() - 600 : platform::Ticks();
        const unsigned long before = requestsSent();
        main->NextFrame();
        return requestsSent() - before;
    };

    // The keyboard state and the pointer, and for the frame the grab (the screen's size as last
    // known holds while the grab succeeds). A pass whose grab finds every picture of the pool still
    // with the encoder (a busy machine) also makes a shared segment: the fewest requests over a few
    // passes is the pass's own cost.
    std::size_t frames = main->frameTime.size();
    unsigned long withFrame = ~0ul;
    for (int i = 0; i < 3; ++i) {
        withFrame = std::min(withFrame, requestsOfAPass(true));
    }
    EXPECT_EQ(withFrame, 3u);
    EXPECT_EQ(main->frameTime.size(), frames + 3);
    frames = main->frameTime.size();
    ASSERT_EQ(main->cameraType, 0); // the region stays where it was put
    EXPECT_EQ(requestsOfAPass(false), 1u);
    main->cameraType = 1; // the region follows the pointer: every pass reads it
    EXPECT_EQ(requestsOfAPass(false), 2u);
    main->cameraType = 0;
    EXPECT_EQ(main->frameTime.size(), frames);

    // F3 and then the combination, each seen by a pass.
    ActionClass& f3 = *Quorvane_Module::KeyActions[3];
    f3.isActive[1] = true;
    f3.value[1] = 200;
    std::system("xdotool keydown F3");
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            requestsOfAPass(false);
            return main->MW == 200;
        },
        5000));
    std::system("xdotool keyup F3 keydown ctrl alt");
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            requestsOfAPass(false);
            return main->StopRecording;
        },
        5000));
    std::system("xdotool keyup ctrl alt");
    f3 = ActionClass();
    main->RecordTimer->SetMode(2);
    ASSERT_TRUE(testsupport::WaitFor([&] { return main->PushButton1->Caption() == "Record"; }, 20000));
    Pump(900);
}

// While a modal dialog of the main window is up, the start/stop combination starts nothing (the
// region window could not be used over it); the save folder chooser opens in the save folder.
TEST(StartStop, TheCombinationOverAModalDialogStartsNothing) {
    testapp::StartProgram();
    auto main = Main::Instance();
    auto folder = testapp::TempDir();
    Quorvane_Module::SaveFolder = platform::FolderItem::FromPath(folder);
    struct Case {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"Save Folder...", [&] { main->PushButton5_Action(); }},
        {"Options...", [&] { main->PushButton7_Action(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool acted = false;
        platform::Timer act("act");
        act.SetPeriod(700);
        act.Action = [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr) << "no modal dialog";
            if (auto* chooser = qobject_cast<QFileDialog*>(dialog)) {
                EXPECT_EQ(
                    std::filesystem::weakly_canonical(chooser->directory().absolutePath().toStdString()),
                    std::filesystem::weakly_canonical(folder));
            }
            std::system("xdotool keydown ctrl alt");
            Pump(300);
            std::system("xdotool keyup ctrl alt");
            Pump(300);
            EXPECT_FALSE(main->isRecording) << "the combination started a recording";
            acted = true;
            if (qobject_cast<QFileDialog*>(dialog)) {
                static_cast<QFileDialog*>(dialog)->reject();
            } else {
                MovieSet::Instance()->PushButton2->Push();
            }
        };
        act.SetMode(1);
        c.open();
        EXPECT_TRUE(acted);
        EXPECT_FALSE(main->isRecording);
    }
}

// With every compressor, the recorded frames show what was on the screen: four coloured quarters
// of a window under the capture rectangle, the pointer picture where the pointer stood and the
// date stamp's black box with its white text in the bottom-right corner.
TEST(StartStop, FramesShowTheScreenPointerAndStampWithEveryCompressor) {
    testapp::StartProgram();
    auto main = Main::Instance();
    const int X = 96, Y = 64, W = 256, H = 192;
    QPixmap quarters(W, H);
    {
        QPainter p(&quarters);
        p.fillRect(0, 0, W / 2, H / 2, QColor(200, 30, 30));
        p.fillRect(W / 2, 0, W / 2, H / 2, QColor(30, 180, 30));
        p.fillRect(0, H / 2, W / 2, H / 2, QColor(30, 30, 200));
        p.fillRect(W / 2, H / 2, W / 2, H / 2, QColor(220, 220, 40));
    }
    QLabel pattern;
    pattern.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    pattern.setPixmap(quarters);
    pattern.setGeometry(X, Y, W, H);
    pattern.show();
    Pump(500);
    // A pointer picture of one colour, no mask, drawn with its corner one pixel up and left of
    // the pointer.
    main->MousePic = std::make_shared<platform::Picture>(12, 19);
    main->MousePic->Graphics().ForeColor = platform::RGB(255, 0, 255);
    main->MousePic->Graphics().FillRect(0, 0, 12, 19);
    Quorvane_Module::CursorOffsetX = 0;
    Quorvane_Module::CursorOffsetY = 0;
    const int px = 40, py = 150; // the pointer, in the blue quarter
    QCursor::setPos(X + px, Y + py);

    for (const auto& compressor : tillowen::movie::Compressors::available()) {
        const std::string code = compressor.code.text();
        SCOPED_TRACE(code);
        auto folder = testapp::TempDir();
        Quorvane_Module::SaveFolder = platform::FolderItem::FromPath(folder);
        main->EditField2->SetText(std::to_string(W));
        main->EditField3->SetText(std::to_string(H));
        main->CheckBox1->SetValue(true); // the date stamp
        main->CheckBox4->SetValue(false);
        main->CheckBox5->SetValue(true); // the pointer
        main->isFitDimensions = false;
        main->Compression = code;
        main->posX = X;
        main->posY = Y;
        App().doneopening = false;
        main->DoRecord();
        ASSERT_EQ(main->PushButton1->Caption(), "Stop");
        ASSERT_TRUE(testsupport::WaitFor([&] { return main->frameTime.size() >= 8; }, 20000));
        main->PushButton1->Push();
        ASSERT_TRUE(testsupport::WaitFor([&] { return main->PushButton1->Caption() == "Record"; }, 20000));
        Pump(900); // the completion timer opens the movie half a second after the stop
        const auto movie = folder / "Quorvane.mov";
        ASSERT_TRUE(std::filesystem::exists(movie));
        const auto raw = folder / "frame.raw";
        testsupport::CommandOutput("ffmpeg -v error -y -i '" + movie.string() +
                                   "' -vf 'select=gte(n\\,4)' -frames:v 1 -f rawvideo -pix_fmt bgra '" +
                                   raw.string() + "' 2>&1");
        ASSERT_EQ(std::filesystem::exists(raw) ? std::filesystem::file_size(raw) : 0u,
                  static_cast<std::uintmax_t>(W * H * 4));
        std::vector<unsigned char> frame(static_cast<std::size_t>(W * H * 4));
        std::FILE* in = std::fopen(raw.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(std::fread(frame.data(), 1, frame.size(), in), frame.size());
        std::fclose(in);
        const auto at = [&](int x, int y) {
            const unsigned char* p = &frame[static_cast<std::size_t>((y * W + x) * 4)];
            return std::array<int, 3>{p[2], p[1], p[0]};
        };
        const auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
            for (int c = 0; c < 3; ++c) {
                if (std::abs(got[c] - want[c]) > 24) {
                    return ::testing::AssertionFailure()
                           << "got " << got[0] << "," << got[1] << "," << got[2] << " want " << want[0] << ","
                           << want[1] << "," << want[2];
                }
            }
            return ::testing::AssertionSuccess();
        };
        EXPECT_TRUE(near(at(W / 4, H / 4), {200, 30, 30}));
        EXPECT_TRUE(near(at(3 * W / 4, H / 4), {30, 180, 30}));
        EXPECT_TRUE(near(at(W / 4 + 40, 3 * H / 4 - 20), {30, 30, 200}));
        EXPECT_TRUE(near(at(3 * W / 4 - 40, 3 * H / 4 - 20), {220, 220, 40}));
        // The pointer picture covers (px - 1, py - 1) to (px + 10, py + 17).
        EXPECT_TRUE(near(at(px + 4, py + 8), {255, 0, 255}));
        EXPECT_TRUE(near(at(px - 6, py + 8), {30, 30, 200}));
        // The stamp: black at the very corner, white text left of it, the yellow above it.
        EXPECT_TRUE(near(at(W - 1, H - 1), {0, 0, 0}));
        int white = 0;
        for (int y = H - 12; y < H - 2; ++y) {
            for (int x = W - 60; x < W - 3; ++x) {
                white += at(x, y)[0] > 180 && at(x, y)[1] > 180 && at(x, y)[2] > 180;
            }
        }
        EXPECT_GT(white, 10);
        EXPECT_TRUE(near(at(W - 10, H - 30), {220, 220, 40}));
    }
}
