// Every dialog stands over the window it was opened from, as the window manager stacks them (read
// from the X server): transient for it, above it and above the floating main window; the keyboard
// is in the dialog while it is up and goes back to that window when it closes. Runs under the test
// session's window manager and, through tests/support/wm-session, under others.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

#include "MoviesTestSupport.h"
#include "StackingOrder.h"
#include "TestApp.h"
#include "app/App.h"
#include "app/aboutwin2.h"
#include "cursors/cursorlist.h"
#include "cursors/newCursorWin.h"
#include "keys/ActionWin.h"
#include "keys/sizekeyWin.h"
#include "movies/MovieW.h"
#include "platform/framework/ProcessManager.h"
#include "platform/framework/StaticText.h"
#include "recording/Main.h"
#include "tests/support/CommandOutput.h"

namespace {

using testsupport::WaitFor;

std::string Hex(std::uint64_t id) {
    std::ostringstream out;
    out << "0x" << std::hex << id;
    return out.str();
}

// Empty when the window manager has `dialog` over `opener` and in front of the main window, with
// the keyboard; else what is wrong.
std::string StandsOver(std::uint64_t dialog, std::uint64_t opener, const std::string& name) {
    const std::uint64_t main = Main::Instance()->Handle();
    std::string wrong;
    if (!WaitFor([&] { return testapp::StackedAbove(dialog, opener) && testapp::StackedAbove(dialog, main); },
                 3000)) {
        wrong += "\n" + name + ": not stacked above its opener and the main window";
    }
    if (testapp::TransientFor(dialog) != opener) {
        wrong += "\n" + name + ": transient for " + Hex(testapp::TransientFor(dialog)) + ", not its opener " +
                 Hex(opener);
    }
    if (!WaitFor([&] { return testapp::ActiveWindow() == dialog; }, 3000)) {
        wrong += "\n" + name + ": the keyboard is in " + Hex(testapp::ActiveWindow());
    }
    return wrong;
}

// The window manager and the program both have the keyboard in the window, as before a click in
// it reaches its button.
bool KeyboardBackIn(const platform::Window& w) {
    return WaitFor(
        [&] {
            const QWindow* focus = QGuiApplication::focusWindow();
            return testapp::ActiveWindow() == w.Handle() && focus && focus->winId() == w.Handle();
        },
        3000);
}

// Runs xdotool with the arguments; a call that fails fails the test with what xdotool said.
bool Xdotool(const std::string& args) {
    const auto result = testsupport::RunCommand("xdotool " + args + " 2>&1");
    if (!result.Succeeded()) {
        ADD_FAILURE() << "xdotool " << args << " failed (exit status " << result.status
                      << "): " << result.output;
    }
    return result.Succeeded();
}

// Gives the window the keyboard as a click on it would, and waits until the manager says so.
bool Activate(const platform::Window& w) {
    return Xdotool("windowactivate " + std::to_string(w.Handle())) && KeyboardBackIn(w);
}

void Key(const std::string& key) {
    Xdotool("key " + key);
}

// Whether the window carries the program's own icon (128 by 128 pixels) for task bars to show.
bool HasTheIcon(std::uint64_t window) {
    return testsupport::CommandOutput("xprop -id " + std::to_string(window) + " _NET_WM_ICON 2>&1")
               .find("Icon (128 x 128)") != std::string::npos;
}

// Whether Space in the window plays the movie (and a second Space stops it).
bool SpacePlays(MovieW& w) {
    w.MoviePlayer1->SetPosition(0);
    Key("space");
    const bool played = WaitFor([&] { return w.Playing(); }, 3000);
    Key("space");
    return WaitFor([&] { return !w.Playing(); }, 3000) && played;
}

// Runs `step` once from the event loop, `ms` from now: inside the modal loop of what runs next.
void Later(int ms, std::function<void()> step) {
    QTimer::singleShot(ms, qApp, std::move(step));
}

class DialogStacking : public ::testing::Test {
protected:
    void SetUp() override {
        testapp::StartProgram();
        main = Main::Instance();
        ASSERT_TRUE(WaitFor([&] {
            const auto order = testapp::StackingOrder();
            return main->Visible() && std::find(order.begin(), order.end(), main->Handle()) != order.end();
        })) << "the main window is not on screen under a window manager";
        ASSERT_TRUE(Activate(*main));
    }
    std::shared_ptr<Main> main;
};

TEST_F(DialogStacking, TheActionEditorStandsOverSetActionKeys) {
    auto keys = sizekeyWin::Instance();
    std::string found = "Set Action Keys did not come up";
    bool editorSeen = false, backInKeys = false;
    Later(300, [&] {
        found.clear();
        if (!KeyboardBackIn(*keys)) {
            found = "Set Action Keys did not get the keyboard";
        }
        Later(300, [&] {
            auto editor = ActionWin::Instance();
            editorSeen = editor->Visible();
            found += StandsOver(editor->Handle(), keys->Handle(), "the action editor");
            Key("Escape"); // its Cancel
        });
        keys->PushButton1[0]->Push();
        backInKeys = KeyboardBackIn(*keys);
        keys->PushButton2->Push(); // "Done"
    });
    keys->ShowModal();
    EXPECT_TRUE(editorSeen);
    EXPECT_EQ(found, "");
    EXPECT_TRUE(backInKeys) << "the keyboard went to " << Hex(testapp::ActiveWindow());
    EXPECT_TRUE(KeyboardBackIn(*main));
}

// A modal window stays over the window it was opened from, with the keyboard, whatever happens
// meanwhile: the start/stop keys held (spent while it is up), the program handing the keyboard
// back to that window as after a recording, the window manager bringing that window forward.
TEST_F(DialogStacking, SetActionKeysStaysOverTheMainWindow) {
    auto keys = sizekeyWin::Instance();
    std::string found = "Set Action Keys did not come up";
    Later(300, [&] {
        found = KeyboardBackIn(*keys) ? "" : "Set Action Keys did not get the keyboard";
        const std::string mainId = std::to_string(main->Handle());
        const struct {
            const char* what;
            std::function<void()> act;
        } acts[] = {
            {"after the start/stop keys", [] { Xdotool("keydown ctrl alt sleep 0.3 keyup ctrl alt"); }},
            {"after the hand-back to the main window",
             [&] {
                 platform::MemoryBlock psn(8);
                 psn.SetUInt64Value(0, main->Handle());
                 platform::SetFrontProcess(psn);
             }},
            {"after the main window was activated", [&] { Xdotool("windowactivate " + mainId); }},
            {"after the main window was raised", [&] { Xdotool("windowraise " + mainId); }},
        };
        for (const auto& a : acts) {
            a.act();
            testsupport::Pump(300);
            found += StandsOver(keys->Handle(), main->Handle(), a.what);
        }
        keys->PushButton2->Push(); // "Done"
    });
    main->PushButton4_Action(); // "Action Keys...", as a click on it runs it
    EXPECT_EQ(found, "");
    EXPECT_FALSE(main->isRecording) << "the start/stop keys started a recording over a modal window";
    EXPECT_TRUE(KeyboardBackIn(*main));
}

TEST_F(DialogStacking, NewCursorStandsOverTheCursorList) {
    main->PushButton6_Action(); // "Select..."
    auto list = cursorlist::Instance();
    ASSERT_TRUE(KeyboardBackIn(*list));
    std::string found = "New Cursor did not come up";
    Later(300, [&] {
        found = StandsOver(newCursorWin::Instance()->Handle(), list->Handle(), "New Cursor");
        Key("Escape");
    });
    list->BevelButton1->Push(); // "New..."
    EXPECT_EQ(found, "");
    EXPECT_TRUE(KeyboardBackIn(*list)) << "the keyboard went to " << Hex(testapp::ActiveWindow());
    list->Close();
}

TEST_F(DialogStacking, TheExportsDialogsStandOverTheMovieWindow) {
    const auto movie = moviestest::MakeMovie(testapp::TempDir() / "Clip.mov", 160, 120, 0.5);
    App().OpenMovie(platform::FolderItem::FromPath(movie));
    auto windows = moviestest::MovieWindows();
    ASSERT_EQ(windows.size(), 1u);
    auto w = windows.front();
    ASSERT_TRUE(Activate(*w));
    std::string formats = "no format dialog came up", files = "no file dialog came up";
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* format = qobject_cast<QInputDialog*>(modal); format && formats.rfind("no", 0) == 0) {
            formats = StandsOver(format->winId(), w->Handle(), "the format dialog");
            Key("Return");
        } else if (auto* file = qobject_cast<QFileDialog*>(modal); file && files.rfind("no", 0) == 0) {
            files = StandsOver(file->winId(), w->Handle(), "the file dialog");
            Key("Escape");
        }
    });
    poll.start(100);
    w->RunMenuHandler("FileExport");
    poll.stop();
    EXPECT_EQ(formats, "");
    EXPECT_EQ(files, "");
    EXPECT_TRUE(KeyboardBackIn(*w)) << "the keyboard went to " << Hex(testapp::ActiveWindow());
    w->Close();
}

// Some window managers hand the keyboard of a window that goes to the topmost window (the main
// window, kept above), whatever the window it was opened from asks: each time, the movie window
// it was opened from has it again, and Space plays the movie. Each window and dialog on the way
// carries the program's icon.
TEST_F(DialogStacking, TheMovieWindowHasTheKeyboardAgainWhenWhatItOpenedCloses) {
    const auto movie = moviestest::MakeMovie(testapp::TempDir() / "Clip.mov", 160, 120, 5);
    App().OpenMovie(platform::FolderItem::FromPath(movie));
    auto windows = moviestest::MovieWindows();
    ASSERT_EQ(windows.size(), 1u);
    auto w = windows.front();
    ASSERT_TRUE(Activate(*w));
    EXPECT_TRUE(HasTheIcon(main->Handle())) << "the main window";
    EXPECT_TRUE(HasTheIcon(w->Handle())) << "the movie window";

    // Answers the export's dialogs, which must all come up: the format dialog with `format`
    // (Escape cancels, Return takes the format), then the file dialog with Escape.
    std::string iconless;
    auto exportAnswering = [&](const std::string& format, int dialogs) {
        QTimer poll;
        QWidget* answered = nullptr;
        int count = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == answered || !modal->isActiveWindow()) {
                return;
            }
            answered = modal;
            ++count;
            if (!HasTheIcon(modal->winId())) {
                iconless += std::string(" ") + modal->metaObject()->className();
            }
            Key(qobject_cast<QInputDialog*>(modal) ? format : "Escape");
        });
        poll.start(100);
        w->RunMenuHandler("FileExport");
        poll.stop();
        EXPECT_EQ(count, dialogs) << "export dialogs answered after " << format;
    };
    const struct {
        const char* what;
        std::function<void()> openAndClose;
    } cases[] = {
        {"About closed",
         [&] {
             App()._AppleAboutBrasquil_Action();
             auto about = aboutwin2::Instance();
             ASSERT_TRUE(KeyboardBackIn(*about));
             if (!HasTheIcon(about->Handle())) {
                 iconless += " About";
             }
             Key("ctrl+w");
             ASSERT_TRUE(WaitFor([&] { return about->IsClosed(); }, 3000));
         }},
        {"the format dialog cancelled", [&] { exportAnswering("Escape", 1); }},
        {"the file dialog cancelled", [&] { exportAnswering("Return", 2); }},
    };
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : cases) {
            ASSERT_TRUE(Activate(*w)) << c.what << ", round " << round;
            c.openAndClose();
            EXPECT_TRUE(KeyboardBackIn(*w))
                << c.what << ", round " << round << ": the keyboard went to " << Hex(testapp::ActiveWindow());
            EXPECT_TRUE(SpacePlays(*w)) << c.what << ", round " << round;
        }
    }
    EXPECT_EQ(iconless, "") << "without the program's icon";
    w->Close();
}

TEST_F(DialogStacking, TheAboutBoxShowsInFrontOfTheMainWindow) {
    App()._AppleAboutBrasquil_Action();
    auto about = aboutwin2::Instance();
    EXPECT_TRUE(WaitFor([&] { return testapp::StackedAbove(about->Handle(), main->Handle()); }, 3000))
        << "behind the main window";
    EXPECT_TRUE(KeyboardBackIn(*about)) << "the keyboard is in " << Hex(testapp::ActiveWindow());
    EXPECT_EQ(about->StaticText1->Text(), "Tillowen\nFor Linux");
    // Minimised, it goes alone.
    Key("ctrl+m");
    EXPECT_TRUE(WaitFor([&] { return about->CollapsedMBS(); }, 3000));
    testsupport::Pump(300);
    EXPECT_FALSE(main->CollapsedMBS());
    about->SetCollapsedMBS(false);
    ASSERT_TRUE(Activate(*about));
    Key("ctrl+w");
    EXPECT_TRUE(WaitFor([&] { return about->IsClosed(); }, 3000));
    EXPECT_TRUE(KeyboardBackIn(*main));
}

} // namespace
