// Quit while a handler waits in a nested event loop (a message, a file dialog, a modal window, a
// contextual menu, DoEvents): the windows the handler goes on with stay until it has returned, and
// the program quits after that. Each case runs the program's start-up in its own process, with a
// stand-in for the main event loop, and asks for the quit as the user does (Ctrl+Q) where the
// loop offers the shortcut, or as the menu command does where it cannot be typed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/mount.h>

#include "RegionTestSupport.h"
#include "TestApp.h"
#include "app/App.h"
#include "app/Quorvane_Module.h"
#include "keys/SetKey.h"
#include "platform/Framework.h"
#include "recording/Main.h"
#include "recording/screenWin.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/WaitFor.h"

using testsupport::Pump;
using testsupport::WaitFor;

namespace {

enum class Route { CtrlQ, Command };

struct Case {
    const char* name;
    bool inRegionWindow; // the handler belongs to the region window, not the main window
    // Runs the handler's nested loop; returns when the loop has.
    std::function<void(platform::Window& owner, bool& stop)> open;
    // True once the loop is up and can take the quit.
    std::function<bool()> up;
    Route route;
    // A loop that the quit does not end by itself (DoEvents) waits for the user's answer; nil
    // when the quit ends it.
    std::function<void(bool& stop)> answer;
    // Windows the quit's cancel closes at once: a modal window goes as its Cancel takes it.
    int cancelled = 0;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

QWidget* ActiveModal() {
    QWidget* w = QApplication::activeModalWidget();
    return w && w->isVisible() && QApplication::activeWindow() == w ? w : nullptr;
}

const Case kCases[] = {
    {"message box", false,
     [](platform::Window&, bool&) { platform::MsgBox("The recording could not be saved."); },
     [] { return qobject_cast<QMessageBox*>(ActiveModal()) != nullptr; }, Route::CtrlQ, nullptr},
    {"folder chooser", false, [](platform::Window& w, bool&) { static_cast<Main&>(w).PushButton5_Action(); },
     [] { return ActiveModal() != nullptr; }, Route::CtrlQ, nullptr},
    {"modal window", false, [](platform::Window& w, bool&) { static_cast<Main&>(w).PushButton3_Action(); },
     [] { return SetKey::Instance()->Visible() && platform::ModalDialogOpen(); }, Route::Command, nullptr, 1},
    {"contextual menu", true,
     [](platform::Window& w, bool&) { static_cast<screenWin&>(w).ContextualMenu1->Popup(); },
     [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, Route::Command,
     nullptr},
    {"DoEvents", false,
     [](platform::Window&, bool& stop) {
         while (!stop) {
             App().DoEvents(20);
         }
     },
     [] { return QApplication::activeWindow() != nullptr; }, Route::CtrlQ, [](bool& stop) { stop = true; }},
    // A long task (an export's rendering) that polls for a cancel: the quit ends it at once
    // instead of waiting for it and the dialogs it would open next.
    {"DoEvents polling for a cancel", false,
     [](platform::Window&, bool&) {
         bool cancelled = false;
         QElapsedTimer running;
         running.start();
         while (!cancelled && running.elapsed() < 5000) {
             App().DoEvents(20);
             cancelled = platform::UserCancelled();
         }
         EXPECT_TRUE(cancelled) << "the quit did not cancel the task";
     },
     [] { return QApplication::activeWindow() != nullptr; }, Route::CtrlQ, nullptr},
};

class QuitOverLoop : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(QuitOverLoop, WindowsOutliveTheWaitingHandlerAndTheProgramQuitsAfter) {
    const Case& c = GetParam();
    testapp::StartProgram();
    auto main = Main::Instance();
    ASSERT_TRUE(WaitFor([&] { return main->Visible() && QApplication::activeWindow() != nullptr; }));
    std::shared_ptr<platform::Window> owner = main;
    if (c.inRegionWindow) {
        auto region = screenWin::Instance();
        region->donthide = false;
        ASSERT_TRUE(regiontest::OpenRegion(*region, 97, 97, 206, 106));
        owner = region;
    }
    // Only the framework holds the windows from here, as in the running program.
    platform::Window* handlerWindow = owner.get();
    owner.reset();
    main.reset();

    QEventLoop mainLoop;
    bool stop = false, returned = false, closedWhileWaiting = true, quitAsked = false;
    int windows = -1, windowsWhileWaiting = -1;
    bool quitBeforeAnswer = false;

    // The handler: opens its nested loop, then goes on with its window.
    platform::Timer handler("handler");
    handler.SetPeriod(0);
    handler.Action = [&] {
        c.open(*handlerWindow, stop);
        closedWhileWaiting = handlerWindow->IsClosed();
        handlerWindow->Refresh(true);
        returned = true;
    };
    // The user: quits once the loop is up; answers a loop that waits for it.
    QTimer user;
    user.setInterval(50);
    int looks = 0;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!quitAsked) {
            if (!c.up() || ++looks < 4) {
                return;
            }
            quitAsked = true;
            windows = platform::WindowCount();
            if (c.route == Route::CtrlQ) {
                std::system("xdotool key ctrl+q");
            } else {
                App()._FileQuit_Action();
            }
            windowsWhileWaiting = platform::WindowCount();
            if (!c.answer) {
                user.stop();
                return;
            }
            // The loop goes on until it is answered; the program with it.
            looks = 0;
            return;
        }
        if (++looks == 8) {
            windowsWhileWaiting = platform::WindowCount();
            quitBeforeAnswer = returned;
            c.answer(stop);
            user.stop();
        }
    });
    QTimer::singleShot(0, [&] {
        handler.SetMode(1);
        user.start();
    });
    QTimer::singleShot(20000, [&] { mainLoop.exit(99); });
    const int rc = mainLoop.exec();

    EXPECT_EQ(rc, 0) << "the program did not quit";
    EXPECT_TRUE(quitAsked) << "the nested loop never came up";
    EXPECT_TRUE(returned) << "the handler did not return";
    EXPECT_FALSE(closedWhileWaiting) << "the handler's window was closed while it waited";
    EXPECT_EQ(windowsWhileWaiting, windows - c.cancelled) << "windows were closed while a handler waited";
    EXPECT_FALSE(quitBeforeAnswer);
    EXPECT_EQ(platform::WindowCount(), 0) << "the quit did not close the windows";
}

INSTANTIATE_TEST_SUITE_P(Loops, QuitOverLoop, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return n;
});

// The road it was found on: a recording stops because the disk is full, and Ctrl+Q is typed
// while the message that says so is up. The program quits alive, with the movie kept.
TEST(QuitOverTheStopMessage, TheProgramQuitsAndKeepsTheMovie) {
    testapp::StartProgram();
    const auto folder = testapp::TempDir() / "small disk";
    std::filesystem::create_directory(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m") != 0) {
        GTEST_SKIP() << "a small disk needs root";
    }
    struct Unmount {
        std::filesystem::path p;
        ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
    } unmount{folder};
    auto main = Main::Instance();
    main->CheckBox4->SetValue(false);
    main->MousePic = std::make_shared<platform::Picture>(12, 19);
    main->FPS = 30;
    main->EditField2->SetText("1440");
    main->EditField3->SetText("900");
    main->isFitDimensions = false;
    main->Quality = 100;
    Quorvane_Module::SaveFolder = platform::FolderItem::FromPath(folder);
    // The test's own focus changes must not count as the user bringing the program forward.
    App().doneopening = false;
    Main* recorder = main.get();
    main.reset();

    QEventLoop mainLoop;
    std::string message;
    QTimer user;
    user.setInterval(100);
    int looks = 0;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(ActiveModal());
        if (box && ++looks >= 3) {
            message = box->text().toStdString();
            user.stop();
            std::system("xdotool key ctrl+q");
        }
    });
    QTimer::singleShot(0, [&] {
        // As the region window's accept starts it.
        recorder->isRecording = true;
        recorder->DoRecord();
        user.start();
    });
    QTimer::singleShot(40000, [&] { mainLoop.exit(99); });
    EXPECT_EQ(mainLoop.exec(), 0) << "the program did not quit";
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    EXPECT_EQ(platform::WindowCount(), 0);
    std::vector<std::filesystem::path> movies;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        movies.push_back(e.path());
    }
    ASSERT_EQ(movies.size(), 1u);
    const std::string format = testsupport::CommandOutput(
        "ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 '" + movies[0].string() +
        "' 2>&1");
    EXPECT_EQ(format.rfind("mov,", 0), 0u) << "the movie is not readable: " << format;
}
