// The movie window on the test session's display: selecting on the controller bar, editing,
// saving into the file, saving a copy, deleting a fresh recording, the view sizes, the keys and
// playback. Movies come from the ffmpeg command line (2 s, 10 pictures a second, a 440 Hz tone);
// what is written is checked with ffprobe.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "MoviesTestSupport.h"
#include "TestApp.h"
#include "app/App.h"
#include "app/MenuItems.h"
#include "movies/MovieW.h"
#include "recording/Main.h"
#include "tests/support/CommandOutput.h"

using namespace platform;
using moviestest::MakeMovie;
using moviestest::MovieWindows;
using moviestest::ProbeMovie;
using moviestest::WaitFor;
namespace fs = std::filesystem;

// Fixture for the window tests. Each test starts the program and gets its own temporary folder,
// and it opens movies through the base fixture's Open.
class MovieWindowTest : public moviestest::MovieWindowsTest {
protected:
    // Runs before every test. The program is started first, then dir is set to a temporary folder
    // that the test's movies are written into.
    void SetUp() override {
        testapp::StartProgram();
        dir = testapp::TempDir();
    }

    // Reads the length in seconds from the window's movie in memory, so it shows edits before
    // anything is saved. For example, after cutting 1.0 s from a 2 s movie it gives about 1.0.
    static double Duration(const MovieW& w) { return w.tmovie->Duration(); }

    // Forces the Save item off before the window enables its items. The result then reflects only
    // the window's own decision, not a state left over from an earlier check.
    static bool SaveEnabled(MovieW& w) {
        Need(FileSave()).SetEnabled(false);
        w.Event_EnableMenuItems();
        return Need(FileSave()).Enabled();
    }

    fs::path dir;
};

// The title is cut at its first dot, not its last, and " copy.mov" is appended. "My.Clip.mov"
// gives "My copy.mov", and a title with no dot, such as "clip", keeps the whole title.
TEST(MovieWindowNames, SaveAsOffersTheTitleUpToItsFirstDot) {
    struct Case {
        const char* title;
        const char* offered;
    } cases[] = {{"Demo.mov", "Demo copy.mov"}, {"My.Clip.mov", "My copy.mov"}, {"clip", "clip copy.mov"}};
    for (const auto& c : cases) {
        EXPECT_EQ(MovieW::SaveAsName(c.title), c.offered);
    }
}

// Only names ending in .mov, lower or upper case, can be saved into. "a.b.mov" shows that the last
// extension decides, while "clip.mp4" and a name without an extension are refused.
TEST(MovieWindowNames, SaveWritesOnlyIntoQuickTimeFiles) {
    struct Case {
        const char* name;
        bool canSave;
    } cases[] = {{"a.mov", true}, {"b.MOV", true}, {"clip.mp4", false}, {"clip", false}, {"a.b.mov", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(MovieW::CanSaveInto(FolderItem(c.name)), c.canSave) << c.name;
    }
}

TEST_F(MovieWindowTest, ShiftDragSelectsThenCutAndSaveShortenTheFile) {
    auto file = MakeMovie(dir / "Take.mov", 640, 480);
    auto w = Open(file);
    ASSERT_TRUE(w);
    // Drag with Shift held along the bar, from about a quarter to three quarters of the movie.
    QWidget* player = w->MoviePlayer1->widget();
    // y is 8 pixels above the player's bottom edge, which the test treats as the controller bar.
    const int y = player->height() - 8;
    // at(f) maps a fraction f of the bar to screen coordinates, leaving 16 pixels on the left. On
    // a 640-wide player, at(0.25) is x = 16 + 0.25 * 624 = 172.
    auto at = [&](double f) {
        return player->mapToGlobal(QPoint(16 + static_cast<int>(f * (player->width() - 16)), y));
    };
    auto xy = [](QPoint p) { return " " + std::to_string(p.x()) + " " + std::to_string(p.y()); };
    // The command moves to the quarter point, holds Shift and the button, moves on to three
    // quarters and releases; --sync waits for each move to land. On the 2 s movie this should
    // select about 0.5 s to 1.5 s, which the checks below allow within 0.1 s.
    ASSERT_TRUE(moviestest::Xdo("mousemove --sync" + xy(at(0.25)) +
                                " keydown shift mousedown 1 mousemove --sync" + xy(at(0.3)) +
                                " mousemove --sync" + xy(at(0.75)) + " mouseup 1 keyup shift"));
    // Gives the window time to handle the queued input before the selection is read.
    moviestest::Pump(100);
    const double start = w->MoviePlayer1->SelStart(), length = w->MoviePlayer1->SelLength();
    EXPECT_NEAR(start, 0.5, 0.1);
    EXPECT_NEAR(length, 1.0, 0.1);
    EXPECT_FALSE(w->changed) << "selecting changes nothing";

    // Cut marks the window changed and shortens the movie in memory by the selected length, here
    // to about 1.0 s. The file is not touched until Save.
    w->RunMenuHandler("EditCut");
    EXPECT_TRUE(w->changed);
    EXPECT_TRUE(w->ModifiedMBS());
    EXPECT_TRUE(SaveEnabled(*w));
    EXPECT_NEAR(Duration(*w), 2.0 - length, 0.01);

    // Save clears the changed flag and the modified state and disables Save again. At 10 pictures
    // a second, 2.0 - 1.0 s leaves about 10 of the original 20 frames on disk, within one frame.
    w->RunMenuHandler("FileSave");
    EXPECT_FALSE(w->changed);
    EXPECT_FALSE(w->ModifiedMBS());
    EXPECT_FALSE(SaveEnabled(*w));
    auto probe = ProbeMovie(file);
    EXPECT_NEAR(probe.duration, 2.0 - length, 0.11);
    EXPECT_NEAR(probe.frames, 20 - length * 10, 1.01);

    // Opening the saved file again gives a window other than the edited one, and its duration
    // shows that the shorter movie came from disk.
    auto again = Open(file);
    ASSERT_TRUE(again);
    EXPECT_NE(again, w);
    EXPECT_NEAR(Duration(*again), 2.0 - length, 0.11);
}

// Each case selects, edits, saves, undoes and saves again. The second save must restore all 20
// frames without any failure message.
TEST_F(MovieWindowTest, UndoAfterSaveBringsBackWhatTheSaveReplaced) {
    // With the keyboard, as the user does it: edit, Save, Undo, Save leaves the file as before.
    struct Case {
        const char* name;
        double selStart, selLength; // a negative start selects all with the keyboard
        const char* edit;
        // savedLength is the duration expected in the file after the first save. 0 means the edit
        // removed everything, so that case is checked by frame count instead.
        double savedLength;
    } cases[] = {{"cleared", -1, 0, "BackSpace", 0}, {"cut", 0.5, 1.0, "ctrl+x", 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = MakeMovie(dir / (std::string(c.name) + ".mov"), 320, 240);
        auto w = Open(file);
        ASSERT_TRUE(w);
        // The window is activated, and the test waits until Qt reports it active, because the key
        // events sent through Xdo go to whichever window has the focus.
        ASSERT_TRUE(moviestest::Xdo("windowactivate --sync " + std::to_string(w->Handle())));
        ASSERT_TRUE(
            WaitFor([&] { return QApplication::activeWindow() == w->MoviePlayer1->widget()->window(); }));
        if (c.selStart < 0) {
            ASSERT_TRUE(moviestest::Xdo("key ctrl+a"));
            // Select All is confirmed by waiting for a selection longer than 1.9 s, close to the
            // full 2 s.
            ASSERT_TRUE(WaitFor([&] { return w->MoviePlayer1->SelLength() > 1.9; }));
        } else {
            w->MoviePlayer1->SetSelStart(c.selStart);
            w->MoviePlayer1->SetSelLength(c.selLength);
        }
        ASSERT_TRUE(moviestest::Xdo(std::string("key ") + c.edit));
        ASSERT_TRUE(WaitFor([&] { return w->changed; }));
        ASSERT_TRUE(moviestest::Xdo("key ctrl+s"));
        ASSERT_TRUE(WaitFor([&] { return !w->changed; }));
        // For the cleared case the probe reports no frames, so the check is on frames being at
        // most 0 rather than on a duration.
        if (c.savedLength > 0) {
            EXPECT_NEAR(ProbeMovie(file).duration, c.savedLength, 0.11);
        } else {
            EXPECT_LE(ProbeMovie(file).frames, 0);
        }

        // Created before the undo, so that any message box shown by the next save is answered
        // instead of blocking, and its text is collected for the check below.
        moviestest::DialogAnswerer failures; // a failed save's message, noted and answered
        ASSERT_TRUE(moviestest::Xdo("key ctrl+z"));
        ASSERT_TRUE(WaitFor([&] { return w->changed; }));
        EXPECT_TRUE(w->ModifiedMBS());
        // Undo after a save must still have the pictures that the save removed from the file, so
        // the window's movie goes back to 2 s.
        EXPECT_NEAR(Duration(*w), 2.0, 0.01) << "Undo brings back what was saved away";
        ASSERT_TRUE(moviestest::Xdo("key ctrl+s"));
        ASSERT_TRUE(WaitFor([&] { return !w->changed; }));
        EXPECT_EQ(failures.Messages(), std::vector<std::string>{});
        auto probe = ProbeMovie(file);
        EXPECT_NEAR(probe.duration, 2.0, 0.11);
        EXPECT_EQ(probe.frames, 20);

        // Once a later edit replaces the undo, no replaced file of this movie stays open.
        w->MoviePlayer1->SetSelStart(0);
        w->MoviePlayer1->SetSelLength(0.5);
        ASSERT_TRUE(moviestest::Xdo("key ctrl+x"));
        ASSERT_TRUE(WaitFor([&] { return w->changed; }));
        // A descriptor target that starts with the movie's path and carries " (deleted)" is a
        // removed file the process still holds open; none may remain.
        for (const auto& target : moviestest::OpenDescriptors()) {
            EXPECT_FALSE(target.rfind(file.string(), 0) == 0 &&
                         target.find(" (deleted)") != std::string::npos)
                << target;
        }
        w->Close();
    }
}

TEST_F(MovieWindowTest, FailedSaveKeepsTheMovieChangedAndCanBeRetried) {
    const auto folder = dir / "Movies";
    fs::create_directories(folder);
    auto file = MakeMovie(folder / "Take.mov", 320, 240);
    auto w = Open(file);
    ASSERT_TRUE(w);
    w->MoviePlayer1->SetSelStart(0.5);
    w->MoviePlayer1->SetSelLength(0.5);
    w->RunMenuHandler("EditCut");
    // The folder goes: nothing can be written there, while the movie still reads its samples.
    fs::remove_all(folder);
    {
        moviestest::DialogAnswerer answerer;
        // The answerer exists before Save so the failure dialog is answered. Exactly one message
        // is expected: it starts with "Save Failed!" and a blank line, and it names the missing
        // folder.
        w->RunMenuHandler("FileSave");
        ASSERT_EQ(answerer.Messages().size(), 1u);
        // The message, and under it why, naming the folder.
        const std::string& message = answerer.Messages()[0];
        EXPECT_EQ(message.rfind("Save Failed!\n\n", 0), 0u) << message;
        EXPECT_NE(message.find(folder.string()), std::string::npos) << message;
    }
    // A failed save leaves the window changed with Save still enabled. Recreating the folder and
    // saving again then writes the 1.5 s result (2.0 - 0.5).
    EXPECT_TRUE(w->changed);
    EXPECT_TRUE(w->ModifiedMBS());
    EXPECT_TRUE(SaveEnabled(*w));

    fs::create_directories(folder);
    w->RunMenuHandler("FileSave");
    EXPECT_FALSE(w->changed);
    EXPECT_FALSE(w->ModifiedMBS());
    EXPECT_NEAR(ProbeMovie(file).duration, 1.5, 0.11);
}

TEST_F(MovieWindowTest, SaveAsWritesASelfContainedCopyAndOpensIt) {
    // A new name, and the movie's own file, which must not suffer from being read and written
    // at once.
    for (const char* name : {"Take copy.mov", "Take.mov"}) {
        // Each pass gets its own folder named after the case. In the first pass destination is a
        // new file beside the movie; in the second, folder / "Take.mov" is the open movie's own
        // file, so the copy overwrites its source.
        const auto folder = dir / name;
        fs::create_directories(folder);
        auto file = MakeMovie(folder / "Take.mov", 320, 240);
        auto w = Open(file);
        ASSERT_TRUE(w);
        w->MoviePlayer1->SetSelStart(0.5);
        w->MoviePlayer1->SetSelLength(1.0);
        w->RunMenuHandler("EditCut");
        const auto destination = folder / name;
        {
            // The answerer is given the destination to answer the save dialog with. It also
            // records the name and the folder the dialog offered.
            moviestest::DialogAnswerer answerer(destination);
            w->RunMenuHandler("FileSaveAs");
            EXPECT_EQ(answerer.Offered(), std::vector<std::string>{"Take copy.mov"});
            // Beside the movie, not in the program's working folder.
            ASSERT_EQ(answerer.Folders().size(), 1u);
            EXPECT_TRUE(fs::equivalent(answerer.Folders()[0], folder)) << answerer.Folders()[0];
        }
        // The new window comes first in MovieWindows, so front() is the opened copy. Its title is
        // the saved name, and it is not marked as captured.
        auto copy = MovieWindows().front();
        ASSERT_NE(copy, w) << name;
        EXPECT_EQ(copy->Title(), name);
        EXPECT_FALSE(copy->isCaptured);
        EXPECT_NEAR(Duration(*copy), 1.0, 0.11);
        // The first window keeps its movie and its edits.
        EXPECT_TRUE(w->changed);
        // FrameAt(0.2) still returning a picture shows that the first window can read its samples
        // after the copy was written or its file was replaced.
        EXPECT_NE(w->tmovie->FrameAt(0.2), nullptr);
        // In the first pass the source is deleted before probing, so the copy must hold its own
        // samples. In the second pass source and destination are the same file.
        if (destination != file) {
            fs::remove(file);
        }
        auto probe = ProbeMovie(destination);
        EXPECT_NEAR(probe.duration, 1.0, 0.11) << name;
        // 1.0 s at 10 pictures a second gives 10 frames.
        EXPECT_EQ(probe.frames, 10) << name;
        w->RunMenuHandler("FileClose");
        copy->RunMenuHandler("FileClose");
    }
    EXPECT_TRUE(MovieWindows().empty());
}

TEST_F(MovieWindowTest, SaveAsOverItsOwnFileKeepsUndo) {
    // Cut, Save As onto the movie's own file, Undo, Save: the file holds the whole movie again.
    const auto file = MakeMovie(dir / "Own.mov", 320, 240);
    auto w = Open(file);
    ASSERT_TRUE(w);
    w->MoviePlayer1->SetSelStart(0.5);
    w->MoviePlayer1->SetSelLength(1.0);
    w->RunMenuHandler("EditCut");
    {
        // The answerer replies to the replace question, whose exact text is checked. Afterwards
        // the file holds the 10 frames of the cut result.
        moviestest::DialogAnswerer answerer(file);
        w->RunMenuHandler("FileSaveAs");
        EXPECT_EQ(answerer.Messages(),
                  std::vector<std::string>{"Own.mov already exists.\nDo you want to replace it?"});
    }
    EXPECT_EQ(ProbeMovie(file).frames, 10);
    auto copy = MovieWindows().front();
    ASSERT_NE(copy, w) << "the copy opens in a window of its own";
    EXPECT_NEAR(Duration(*copy), 1.0, 0.11);
    EXPECT_TRUE(w->changed);
    EXPECT_TRUE(w->ModifiedMBS());
    EXPECT_NEAR(Duration(*w), 1.0, 0.11);

    // Undo must bring back pictures beyond 1.0 s, such as the one at 1.9 s, even though the file
    // on disk now holds only the 1.0 s cut result.
    w->RunMenuHandler("EditUndo");
    EXPECT_NEAR(Duration(*w), 2.0, 0.01) << "Undo brings back what was cut";
    EXPECT_NE(w->tmovie->FrameAt(1.9), nullptr);
    {
        moviestest::DialogAnswerer failures;
        w->RunMenuHandler("FileSave");
        EXPECT_EQ(failures.Messages(), std::vector<std::string>{});
    }
    EXPECT_FALSE(w->changed);
    const auto probe = ProbeMovie(file);
    EXPECT_NEAR(probe.duration, 2.0, 0.11);
    EXPECT_EQ(probe.frames, 20);
    EXPECT_NEAR(Duration(*copy), 2.0, 0.11) << "the unedited copy's window shows the saved file";
}

TEST_F(MovieWindowTest, SaveAsGivesANameItsExtensionAndTheCopySavesAgainAndAgain) {
    // A name typed without an extension, or ending in a dot, gets ".mov", and the dialog asks about
    // the file so named; a name with an extension of the user's keeps it. The copy's window then saves into
    // its file with the keyboard, as the user does it: Cut all, Save, Undo, Save writes every frame back.
    const auto file = MakeMovie(dir / "Take.mov", 320, 240);
    // The first two cases both type "clip": the first writes clip.mov fresh, and the second finds
    // it from the first case and asks about replacing it. "clip." reaches the same file, while
    // "clip.take1" keeps its own extension and asks nothing.
    struct Case {
        const char* typed;
        const char* written;
        std::vector<std::string> questions;
    } cases[] = {{"clip", "clip.mov", {}},
                 {"clip", "clip.mov", {"clip.mov already exists.\nDo you want to replace it?"}},
                 {"clip.", "clip.mov", {"clip.mov already exists.\nDo you want to replace it?"}},
                 {"clip.take1", "clip.take1", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        auto w = Open(file);
        ASSERT_TRUE(w);
        {
            moviestest::DialogAnswerer answerer(dir / c.typed);
            w->RunMenuHandler("FileSaveAs");
            EXPECT_EQ(answerer.Messages(), c.questions);
        }
        const auto copy = MovieWindows().front();
        ASSERT_NE(copy, w);
        // Closing the source window leaves only the copy, which the keyboard steps below drive.
        w->Close();
        EXPECT_EQ(copy->Title(), c.written);
        const fs::path written = dir / c.written;
        EXPECT_EQ(ProbeMovie(written).frames, 20);
        // When the typed name was changed, no file under the typed name may exist as well.
        if (c.typed != std::string(c.written)) {
            EXPECT_FALSE(fs::exists(dir / c.typed));
        }

        ASSERT_TRUE(moviestest::Xdo("windowactivate --sync " + std::to_string(copy->Handle())));
        ASSERT_TRUE(
            WaitFor([&] { return QApplication::activeWindow() == copy->MoviePlayer1->widget()->window(); }));
        // Asks the window system for the title it shows. An asterisk in it marks unsaved changes;
        // it must appear after the cut and be gone after the last save.
        const auto shownTitle = [&] {
            return testsupport::CommandOutput("xdotool getwindowname " + std::to_string(copy->Handle()));
        };
        ASSERT_TRUE(moviestest::Xdo("key ctrl+a"));
        ASSERT_TRUE(WaitFor([&] { return copy->MoviePlayer1->SelLength() > 1.9; }));
        ASSERT_TRUE(moviestest::Xdo("key ctrl+x"));
        ASSERT_TRUE(WaitFor([&] { return copy->changed; }));
        EXPECT_TRUE(WaitFor([&] { return shownTitle().find('*') != std::string::npos; })) << shownTitle();
        ASSERT_TRUE(moviestest::Xdo("key ctrl+s"));
        ASSERT_TRUE(WaitFor([&] { return !copy->changed; }));
        // Cutting everything and saving leaves a file with no frames. The Undo and the second Save
        // must then write all 20 frames back.
        EXPECT_LE(ProbeMovie(written).frames, 0);

        moviestest::DialogAnswerer failures;
        ASSERT_TRUE(moviestest::Xdo("key ctrl+z"));
        ASSERT_TRUE(WaitFor([&] { return copy->changed; }));
        ASSERT_TRUE(moviestest::Xdo("key ctrl+s"));
        EXPECT_TRUE(WaitFor([&] { return !copy->changed; })) << "Save is offered again after a Save";
        EXPECT_EQ(failures.Messages(), std::vector<std::string>{});
        const auto probe = ProbeMovie(written);
        EXPECT_EQ(probe.frames, 20);
        EXPECT_NEAR(probe.duration, 2.0, 0.11);
        EXPECT_TRUE(WaitFor([&] { return shownTitle().find('*') == std::string::npos; })) << shownTitle();
        copy->Close();
    }
}

TEST_F(MovieWindowTest, SaveAsCompressesPicturesAQuickTimeFileCannotHoldWithTheCaptureCompressor) {
    const auto webm = dir / "Clip.webm";
    // The source is a WebM movie with VP8 pictures and Vorbis sound, made by ffmpeg from a test
    // pattern and a tone. The test expects Save As to compress the pictures again.
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=10 -f lavfi -i "
                           "sine=frequency=440 -t 2 -c:v libvpx -c:a libvorbis '" +
                           webm.string() + "'")
                              .c_str()),
              0);
    // The program's Compression setting is kept, set to "png " for this test and put back at the
    // end. The copy's codecs below show which compressor was used.
    const std::string compression = Main::Instance()->Compression;
    Main::Instance()->Compression = "png ";
    auto w = Open(webm);
    ASSERT_TRUE(w);
    const auto destination = dir / "Clip copy.mov";
    {
        moviestest::DialogAnswerer answerer(destination);
        // The program compresses the pictures again by itself: nothing to say on the terminal.
        ::testing::internal::CaptureStderr();
        w->RunMenuHandler("FileSaveAs");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(answerer.Messages(), std::vector<std::string>{});
    }
    // ffprobe prints one codec name per stream: PNG pictures and 16-bit little-endian PCM sound.
    EXPECT_EQ(testsupport::CommandOutput("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" +
                                         destination.string() + "'"),
              "png\npcm_s16le\n");
    const auto probe = ProbeMovie(destination);
    EXPECT_NEAR(probe.duration, 2.0, 0.11);
    // 2 s at 10 pictures a second gives 20 frames, so no picture was lost in compressing again.
    EXPECT_EQ(probe.frames, 20);
    ASSERT_NE(MovieWindows().front(), w);
    EXPECT_EQ(MovieWindows().front()->Title(), "Clip copy.mov");
    Main::Instance()->Compression = compression;
}

TEST_F(MovieWindowTest, DeleteRemovesOnlyTheRecordingJustMade) {
    // The second pass opens its movie flagged as captured. Delete closes the window and removes
    // the file only in that pass; for the ordinary movie both stay, so that window is closed
    // through the menu.
    for (bool captured : {false, true}) {
        auto file = MakeMovie(dir / (captured ? "Quorvane.mov" : "Clip.mov"), 320, 240);
        auto w = Open(file, captured);
        ASSERT_TRUE(w);
        w->RunMenuHandler("FileDelete");
        EXPECT_EQ(w->IsClosed(), captured);
        EXPECT_EQ(fs::exists(file), !captured);
        if (!captured) {
            w->RunMenuHandler("FileClose");
        }
    }
    EXPECT_TRUE(MovieWindows().empty());
}

TEST_F(MovieWindowTest, CopyPasteUndoAndTrimThroughTheMenus) {
    auto w = Open(MakeMovie(dir / "Take.mov", 320, 240));
    ASSERT_TRUE(w);
    w->RunMenuHandler("EditSelectAll");
    EXPECT_EQ(w->MoviePlayer1->SelStart(), 0);
    EXPECT_NEAR(w->MoviePlayer1->SelLength(), 2.0, 0.01);
    w->RunMenuHandler("EditCopy");
    EXPECT_FALSE(w->changed) << "neither selecting nor copying changes the movie";

    // Paste at the end with an empty selection inserts the copied 2 s, giving 4 s; Undo returns to
    // 2 s.
    w->MoviePlayer1->SetSelStart(2.0);
    w->MoviePlayer1->SetSelLength(0);
    w->RunMenuHandler("EditPaste");
    EXPECT_TRUE(w->changed);
    EXPECT_NEAR(Duration(*w), 4.0, 0.01);
    w->RunMenuHandler("EditUndo");
    EXPECT_NEAR(Duration(*w), 2.0, 0.01);

    w->MoviePlayer1->SetSelStart(0.5);
    w->MoviePlayer1->SetSelLength(0.5);
    // Trim keeps only the 0.5 s selection and drops the rest of the movie.
    w->RunMenuHandler("EditTrim");
    EXPECT_NEAR(Duration(*w), 0.5, 0.01);
}

TEST_F(MovieWindowTest, ViewSizesFollowTheMovieSize) {
    auto w = Open(MakeMovie(dir / "Small.mov", 160, 120));
    ASSERT_TRUE(w);
    struct Case {
        const char* item;
        int width, height;
    } cases[] = {{"ViewHalf", 80, 68}, {"ViewDouble", 320, 272}, {"ViewNormal", 160, 136}};
    for (const auto& c : cases) {
        w->RunMenuHandler(c.item);
        EXPECT_EQ(w->Width(), c.width) << c.item;
        EXPECT_EQ(w->Height(), c.height) << c.item;
        // The player's height is waited for because it may change after the window's size does.
        EXPECT_TRUE(WaitFor([&] { return w->MoviePlayer1->Height() == c.height; })) << c.item;
        EXPECT_EQ(w->MoviePlayer1->Width(), c.width) << c.item;
    }
}

TEST_F(MovieWindowTest, SpacePlaysAndStopsBackspaceClears) {
    auto w = Open(MakeMovie(dir / "Take.mov", 320, 240));
    ASSERT_TRUE(w);
    QWidget* top = w->MoviePlayer1->widget()->window();
    ASSERT_TRUE(moviestest::Xdo("windowactivate --sync " + std::to_string(w->Handle())));
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == top; }));

    // Space toggles playback: the first press starts it, the second stops it, and neither changes
    // the movie.
    ASSERT_TRUE(moviestest::Xdo("key space"));
    EXPECT_TRUE(WaitFor([&] { return w->Playing(); }));
    ASSERT_TRUE(moviestest::Xdo("key space"));
    EXPECT_TRUE(WaitFor([&] { return !w->Playing(); }));
    EXPECT_FALSE(w->changed);

    w->MoviePlayer1->SetSelStart(0);
    w->MoviePlayer1->SetSelLength(0.5);
    // Backspace clears the 0.5 s selection from the 2 s movie, leaving 1.5 s.
    ASSERT_TRUE(moviestest::Xdo("key BackSpace"));
    EXPECT_TRUE(WaitFor([&] { return w->changed; }));
    EXPECT_NEAR(Duration(*w), 1.5, 0.01);
}

TEST_F(MovieWindowTest, PictureFollowsThePositionAndPlaybackToTheEnd) {
    auto w = Open(MakeMovie(dir / "Take.mov", 320, 240));
    ASSERT_TRUE(w);
    QWidget* player = w->MoviePlayer1->widget();
    // Grabs the 320 by 240 picture area at the player's top left as an image for comparison.
    auto picture = [&] { return player->grab(QRect(0, 0, 320, 240)).toImage(); };
    const QImage first = picture();
    // A centre pixel that is not black shows that a picture was drawn before any playback.
    EXPECT_NE(first.pixelColor(160, 120), QColor(Qt::black)) << "the first picture shows";

    // Moving the position must redraw a different picture.
    w->MoviePlayer1->SetPosition(1.5);
    const QImage later = picture();
    EXPECT_NE(later, first);

    w->MoviePlayer1->SetPosition(1.0);
    // The picture at 1.0 s is kept, so that after playback the final picture can be told apart
    // from the middle one as well as the first.
    const QImage middle = picture();
    w->MoviePlayer1->SetPosition(0);
    w->MoviePlayer1->Play();
    EXPECT_TRUE(w->Playing());
    // Playback from 0 must stop by itself within 5000 ms. The position then rests at 2.0 s, and
    // the last picture differs from both the first and the middle one.
    EXPECT_TRUE(WaitFor([&] { return !w->Playing(); }, 5000)) << "playback stops at the end";
    EXPECT_NEAR(w->MoviePlayer1->Position(), 2.0, 0.01);
    EXPECT_NE(picture(), first) << "the pictures played were shown";
    EXPECT_NE(picture(), middle);
}
