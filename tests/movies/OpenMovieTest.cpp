// Opening movies: File > Open Movie, documents handed over, and the recording just made. The
// window takes the movie's size (halved when it would reach past the 1440 x 900 desktop of the
// test session); what is no movie is refused with a message.

#include <gtest/gtest.h>

#include <QWidget>
#include <sys/stat.h>
#include <utility>

#include "MoviesTestSupport.h"
#include "TestApp.h"
#include "app/App.h"
#include "app/MenuItems.h"
#include "app/Quorvane_Module.h"
#include "movies/MovieW.h"
#include "platform/framework/MoviePlayer.h"
#include "recording/Main.h"
#include "recording/monitorWin.h"

using namespace platform;
using moviestest::MakeMovie;
using moviestest::MovieWindows;

class OpenMovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        testapp::StartProgram();
        dir = testapp::TempDir();
    }
    std::filesystem::path dir;
};

TEST_F(OpenMovieTest, WindowTakesTheMovieSizeOrHalfOfItWhenTooLarge) {
    ASSERT_EQ(Quorvane_Module::ScreenWidth(), 1440);
    ASSERT_EQ(Quorvane_Module::ScreenHeight(), 900);
    struct Case {
        int movieWidth, movieHeight;
        int width, height; // of the window
        int newWidth, newHeight;
    } cases[] = {
        {640, 480, 640, 496, 640, 496},
        {1600, 1000, 800, 508, 1600, 1016},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.movieWidth) + ".mov";
        auto file = MakeMovie(dir / name, c.movieWidth, c.movieHeight);
        ASSERT_FALSE(file.empty());
        const auto before = MovieWindows().size();
        App().OpenMovie(FolderItem::FromPath(file));
        auto windows = MovieWindows();
        ASSERT_EQ(windows.size(), before + 1);
        auto& w = *windows.front();
        EXPECT_EQ(w.Width(), c.width) << name;
        EXPECT_EQ(w.Height(), c.height) << name;
        EXPECT_EQ(w.NewWidth, c.newWidth) << name;
        EXPECT_EQ(w.NewHeight, c.newHeight) << name;
        EXPECT_EQ(w.Title(), name);
        EXPECT_EQ(w.FileLoc->Path(), file);
        EXPECT_EQ(w.MoviePlayer1->Movie(), w.tmovie);
        EXPECT_FALSE(w.tmovie->SaveOnClose);
        EXPECT_TRUE(w.MoviePlayer1->EditingEnabled);
        EXPECT_EQ(w.MoviePlayer1->SelStart(), 0);
        EXPECT_EQ(w.MoviePlayer1->SelLength(), 0);
        EXPECT_FALSE(w.changed);
        EXPECT_TRUE(w.Visible());
        // The player fills the window once it is up.
        EXPECT_TRUE(moviestest::WaitFor([&] { return w.MoviePlayer1->Width() == c.width; }));
        EXPECT_EQ(w.MoviePlayer1->Height(), c.height);
    }
}

TEST_F(OpenMovieTest, SoundOnlyMoviesGetAVisibleWindowThatPlays) {
    // No picture: 0 x 16 with the controller bar, so the window takes the design's 64 x 64.
    for (const char* name : {"tone.wav", "tone.mp3", "tone.mov"}) {
        SCOPED_TRACE(name);
        const auto file = moviestest::MakeSound(dir / name, 2);
        ASSERT_FALSE(file.empty());
        App().OpenMovie(FolderItem::FromPath(file));
        auto windows = MovieWindows();
        ASSERT_EQ(windows.size(), 1u);
        auto w = windows.front();
        EXPECT_EQ(w->NewWidth, 0);
        EXPECT_EQ(w->NewHeight, MoviePlayer::kControllerHeight);
        EXPECT_EQ(w->Width(), MovieW::kMinimumSize);
        EXPECT_EQ(w->Height(), MovieW::kMinimumSize);
        ASSERT_TRUE(
            moviestest::WaitFor([&] { return w->Handle() != 0 && w->MoviePlayer1->widget()->isVisible(); }));
        // Mapped on the display, where the user can reach it.
        EXPECT_TRUE(moviestest::Xdo("search --onlyvisible --name '^" + std::string(name) + "'"));
        EXPECT_EQ(w->MoviePlayer1->Width(), MovieW::kMinimumSize);
        w->RunMenuHandler("ViewHalf"); // half of nothing is still the minimum
        EXPECT_EQ(w->Width(), MovieW::kMinimumSize);
        EXPECT_EQ(w->Height(), MovieW::kMinimumSize);
        // Space plays it: the position moves on.
        w->Event_KeyDown(" ");
        EXPECT_TRUE(w->Playing());
        EXPECT_TRUE(moviestest::WaitFor([&] { return w->MoviePlayer1->Position() > 0.2; }));
        w->Event_KeyDown(" ");
        EXPECT_FALSE(w->Playing());
        w->RunMenuHandler("FileClose");
        EXPECT_TRUE(MovieWindows().empty());
    }
}

TEST_F(OpenMovieTest, WhatIsNoMovieIsRefusedWithAMessage) {
    // Text under a movie's name, and an empty file: the message, and under it once which file and
    // what the reader said of it.
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"notes.mov", "These are notes.\n"},
                                      {"notes.txt", "These are notes, not a movie.\n"},
                                      {"empty.mov", ""}}) {
        SCOPED_TRACE(name);
        testapp::WriteFile(dir / name, bytes);
        moviestest::DialogAnswerer answerer;
        App().OpenMovie(FolderItem::FromPath(dir / name));
        ASSERT_EQ(answerer.Messages().size(), 1u);
        const std::string& message = answerer.Messages()[0];
        const std::string title = "Cannot read that Format\n\n";
        ASSERT_EQ(message.rfind(title, 0), 0u) << message;
        const std::string detail = message.substr(title.size());
        const std::string file = "\u201c" + (dir / name).string() + "\u201d: ";
        ASSERT_EQ(detail.rfind(file, 0), 0u) << detail;
        EXPECT_GT(detail.size(), file.size()) << "no reason given";
        EXPECT_EQ(detail.find("annot read"), std::string::npos) << "the title again: " << detail;
    }
    // A movie cut short (a copy that stopped): the file ends early, which is no disk fault.
    const auto whole = MakeMovie(dir / "whole.mkv", 64, 48);
    ASSERT_FALSE(whole.empty());
    const auto cut = dir / "cut.mkv";
    testapp::WriteFile(cut, testapp::ReadFile(whole).substr(0, 100));
    {
        moviestest::DialogAnswerer answerer;
        App().OpenMovie(FolderItem::FromPath(cut));
        EXPECT_EQ(answerer.Messages(),
                  std::vector<std::string>{"Cannot read that Format\n\n\u201c" + cut.string() +
                                           "\u201d: the file ends early"});
    }
    // A missing file and no file at all pass in silence.
    moviestest::DialogAnswerer answerer;
    App().OpenMovie(FolderItem::FromPath(dir / "missing.mov"));
    App().OpenMovie(nullptr);
    EXPECT_TRUE(answerer.Messages().empty());
    EXPECT_TRUE(MovieWindows().empty());
}

TEST_F(OpenMovieTest, NamedPipesAndFoldersAreRefusedWithoutWaiting) {
    // Nobody ever writes into the pipe: a reader that waited for it would never return.
    const auto pipe = dir / "Pipe.mov";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto folder = dir / "Folder.mov";
    std::filesystem::create_directory(folder);
    struct Case {
        const char* road;
        std::filesystem::path file;
    } cases[] = {{"open", pipe}, {"document", pipe}, {"dialog", pipe}, {"open", folder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.road) + " " + c.file.filename().string());
        moviestest::DialogAnswerer answerer(std::string(c.road) == "dialog" ? c.file
                                                                            : std::filesystem::path());
        if (std::string(c.road) == "open") {
            App().OpenMovie(FolderItem::FromPath(c.file));
        } else if (std::string(c.road) == "document") {
            App().Event_OpenDocument(GetFolderItem(c.file.string()));
        } else {
            App().RunMenuHandler("FileOpenMovie");
        }
        ASSERT_EQ(answerer.Messages().size(), 1u);
        // The title, and under it which file and why.
        EXPECT_EQ(answerer.Messages()[0],
                  "Cannot read that Format\n\n\u201c" + c.file.string() + "\u201d: not a regular file");
        EXPECT_TRUE(MovieWindows().empty());
    }
}

TEST_F(OpenMovieTest, OnlyTheRecordingJustMadeOffersDelete) {
    auto file = MakeMovie(dir / "Quorvane.mov", 320, 240);
    auto monitor = monitorWin::Instance();
    monitor->Show();
    for (bool captured : {false, true}) {
        Quorvane_Module::captured = captured;
        App().OpenMovie(FolderItem::FromPath(file));
        Quorvane_Module::captured = false;
        auto w = MovieWindows().front();
        EXPECT_EQ(w->isCaptured, captured);
        Need(FileDelete()).SetEnabled(!captured);
        w->Event_EnableMenuItems();
        EXPECT_EQ(Need(FileDelete()).Enabled(), captured);
        EXPECT_TRUE(monitor->Visible()) << "opening a movie leaves the monitor as it was";
    }
}

TEST_F(OpenMovieTest, OpenDialogAndHandedOverDocumentsOpenTheSameWay) {
    auto file = MakeMovie(dir / "Clip.mov", 320, 240);
    // The dialog opens in the save folder, where recordings go.
    const auto saveFolder = testapp::TempDir();
    Quorvane_Module::SaveFolder = FolderItem::FromPath(saveFolder);
    {
        moviestest::DialogAnswerer cancel; // no file: the dialog is cancelled
        EXPECT_TRUE(App().RunMenuHandler("FileOpenMovie"));
        ASSERT_EQ(cancel.Folders().size(), 1u);
        EXPECT_TRUE(std::filesystem::equivalent(cancel.Folders()[0], saveFolder)) << cancel.Folders()[0];
    }
    EXPECT_TRUE(MovieWindows().empty());
    {
        moviestest::DialogAnswerer pick(file);
        App().RunMenuHandler("FileOpenMovie");
    }
    App().Event_OpenDocument(FolderItem::FromPath(file));
    auto windows = MovieWindows();
    ASSERT_EQ(windows.size(), 2u);
    for (const auto& w : windows) {
        EXPECT_EQ(w->Title(), "Clip.mov");
        EXPECT_FALSE(w->isCaptured);
    }
    // Each new window steps away from the one before.
    EXPECT_NE(windows[0]->Left(), windows[1]->Left());
}

TEST_F(OpenMovieTest, MovieWindowsHideAndShowWithoutMoving) {
    auto file = MakeMovie(dir / "Clip.mov", 320, 240);
    App().OpenMovie(FolderItem::FromPath(file));
    App().OpenMovie(FolderItem::FromPath(file));
    auto windows = MovieWindows();
    ASSERT_EQ(windows.size(), 2u);
    ASSERT_TRUE(moviestest::WaitFor([&] { return windows[0]->MoviePlayer1->widget()->isVisible(); }));
    const int left = windows[0]->Left(), top = windows[0]->Top();
    const bool mainVisible = Main::Instance()->Visible();
    Quorvane_Module::HideMovieWindows();
    for (const auto& w : windows) {
        EXPECT_FALSE(w->Visible());
    }
    EXPECT_EQ(Main::Instance()->Visible(), mainVisible);
    Quorvane_Module::ShowMovieWindows();
    for (const auto& w : windows) {
        EXPECT_TRUE(w->Visible());
    }
    ASSERT_TRUE(moviestest::WaitFor([&] { return windows[0]->MoviePlayer1->widget()->isVisible(); }));
    // The toolkit hears the window's place from the manager's re-framing a moment after the map:
    // on a busy machine it may still report its frame's corner (0, 0) when the window shows.
    EXPECT_TRUE(moviestest::WaitFor([&] { return windows[0]->Left() == left && windows[0]->Top() == top; }))
        << "came back at " << windows[0]->Left() << "," << windows[0]->Top() << ", not " << left << ","
        << top;
    EXPECT_EQ(MovieWindows().size(), 2u);
}
