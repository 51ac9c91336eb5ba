// The start and the stop of a recording inside the test process, without the region window's
// keys: the snapshot of the settings, the track's size, the retiming, the file and the controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "TestApp.h"
#include "app/App.h"
#include "app/Quorvane_Module.h"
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
