// Failures of the movie window's Save As and Export with the real program: a full disk and a
// read-only folder (a small tmpfs, mounted read-only so that root cannot write either), a copy
// onto an existing file, an encoder that refuses. Each shows its message with the reason under it,
// opens nothing and leaves every existing file as it was. Also what must not fail: an emptied
// movie saves, and a window closed while its export runs lives until the export has written the
// whole file.

#include <gtest/gtest.h>

#include <QTimer>

#include <optional>

#include "MoviesTestSupport.h"
#include "TestApp.h"
#include "app/App.h"
#include "movies/MovieW.h"
#include "movies/ProgressWin.h"
#include "movies/QTProgressWin.h"
#include "platform/Framework.h"
#include "recording/Main.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/DamagedMovies.h"

using namespace platform;
using moviestest::MakeMovie;
using moviestest::MovieWindows;
using moviestest::OpenDescriptors;
using moviestest::ProbeMovie;
using moviestest::SmallDisk;
namespace fs = std::filesystem;

namespace {

enum class Trouble { FullDisk, ReadOnly };

// The disk made full or read-only; false when that could not be done.
bool Cause(SmallDisk& disk, Trouble trouble) {
    if (trouble == Trouble::FullDisk) {
        disk.Fill();
        return true;
    }
    return disk.MakeReadOnly();
}

// The last message starts with `what` and says why under it; any before it asked a question (the
// file dialog's, about replacing a file).
void ExpectFailure(const std::vector<std::string>& messages, const std::string& what) {
    ASSERT_FALSE(messages.empty());
    const std::string& m = messages.back();
    EXPECT_EQ(m.rfind(what + "\n\n", 0), 0u) << m;
    EXPECT_GT(m.size(), what.size() + 2) << m;
    for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
        EXPECT_NE(messages[i].find("replace"), std::string::npos) << messages[i];
    }
}

// The descriptors on files that are deleted, or in `folder`.
std::vector<std::string> DescriptorsOfInterest(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& target : OpenDescriptors()) {
        if (target.find(" (deleted)") != std::string::npos || target.rfind(folder.string() + "/", 0) == 0) {
            found.push_back(target);
        }
    }
    return found;
}

} // namespace

class MovieFailureTest : public moviestest::MovieWindowsTest {
protected:
    void SetUp() override {
        testapp::StartProgram();
        dir = testapp::TempDir();
        movie = MakeMovie(dir / "Take.mov", 320, 240);
        ASSERT_FALSE(movie.empty());
    }
    fs::path dir, movie;
};

// The failures of a disk that fills up or turns read-only: a small tmpfs for each case, where the
// system lets the test mount one.
class MovieDiskFailureTest : public MovieFailureTest {
protected:
    void SetUp() override {
        MovieFailureTest::SetUp();
        if (!SmallDisk(dir / "probe").Mounted()) {
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        }
    }
    fs::path NextDiskFolder() { return dir / ("disk" + std::to_string(disks++)); }

    int disks = 0;
};

TEST_F(MovieDiskFailureTest, FailedSaveAsShowsItsMessageAndOpensNothing) {
    struct Case {
        const char* name;
        Trouble trouble;
        bool existing; // the destination is a file already there
    } cases[] = {
        {"full disk", Trouble::FullDisk, false},
        {"read-only folder", Trouble::ReadOnly, false},
        {"onto an existing file, disk full", Trouble::FullDisk, true},
        {"onto an existing file, read-only", Trouble::ReadOnly, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(NextDiskFolder());
        ASSERT_TRUE(disk.Mounted());
        const fs::path destination = disk.Folder() / "Take copy.mov";
        std::string before;
        if (c.existing) {
            ASSERT_FALSE(MakeMovie(destination, 160, 120, 0.5).empty());
            before = testapp::ReadFile(destination);
        }
        ASSERT_TRUE(Cause(disk, c.trouble));
        const auto names = disk.Names();

        auto w = Open(movie);
        ASSERT_TRUE(w);
        w->MoviePlayer1->SetSelStart(0.5);
        w->MoviePlayer1->SetSelLength(0.5);
        w->RunMenuHandler("EditCut");
        {
            moviestest::DialogAnswerer answerer(destination);
            w->RunMenuHandler("FileSaveAs");
            ExpectFailure(answerer.Messages(), "Save Failed!");
        }
        EXPECT_EQ(MovieWindows(), std::vector<std::shared_ptr<MovieW>>{w}) << "no window for a copy";
        EXPECT_EQ(disk.Names(), names) << "no file, no temporary file left";
        if (c.existing) {
            EXPECT_EQ(testapp::ReadFile(destination), before);
        }
        EXPECT_TRUE(w->changed); // the window keeps its edits
        w->Close();
    }
}

TEST_F(MovieDiskFailureTest, FailedExportShowsItsReasonAndLeavesNoFile) {
    struct Case {
        const char* name;
        std::optional<Trouble> trouble;
        const char* compression;
        const char* format = "QuickTime Movie";
        const char* file = "Exported.mov";
    } cases[] = {
        {"full disk", Trouble::FullDisk, "mjpa"},
        {"full disk, MPEG-4", Trouble::FullDisk, "mjpa", "MPEG-4 (H.264, AAC)", "Exported.mp4"},
        {"read-only folder", Trouble::ReadOnly, "mjpa"},
        {"a compressor this system cannot start", std::nullopt, "zzzz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(NextDiskFolder());
        ASSERT_TRUE(disk.Mounted());
        const fs::path source = MakeMovie(disk.Folder() / "Clip.mov", 160, 120, 1);
        ASSERT_FALSE(source.empty());
        if (c.trouble) {
            ASSERT_TRUE(Cause(disk, *c.trouble));
        }
        const auto names = disk.Names();
        const std::string before = testapp::ReadFile(source);
        Main::Instance()->Compression = c.compression;
        Main::Instance()->FPS = 10;

        auto w = Open(source);
        ASSERT_TRUE(w);
        {
            moviestest::FormatPicker format(c.format);
            moviestest::DialogAnswerer answerer(disk.Folder() / c.file);
            EXPECT_TRUE(w->RunMenuHandler("FileExport"));
            ExpectFailure(answerer.Messages(), "Export Failed!");
            if (c.trouble == Trouble::FullDisk) {
                EXPECT_NE(answerer.Messages().back().find("No space left on device"), std::string::npos)
                    << answerer.Messages().back();
            }
        }
        EXPECT_EQ(disk.Names(), names);
        EXPECT_EQ(testapp::ReadFile(source), before);
        w->Close();
    }
}

// Failed saves keep nothing open: no descriptor on their deleted temporary file, none more on
// the movie's own. Save and Save As, each several times, on a full disk, and for a sound movie
// whose file was cut short under the window (its first sound can no longer be read).
TEST_F(MovieDiskFailureTest, FailedSavesKeepNoDescriptor) {
    for (const bool cutShort : {false, true}) {
        SCOPED_TRACE(cutShort ? "file cut short" : "full disk");
        SmallDisk disk(NextDiskFolder());
        ASSERT_TRUE(disk.Mounted());
        const fs::path source = cutShort ? moviestest::MakeSound(disk.Folder() / "Clip.mov", 1)
                                         : MakeMovie(disk.Folder() / "Clip.mov", 160, 120, 1);
        ASSERT_FALSE(source.empty());
        auto w = Open(source);
        ASSERT_TRUE(w);
        w->MoviePlayer1->SetSelStart(0.2);
        w->MoviePlayer1->SetSelLength(0.3);
        w->RunMenuHandler("EditClear");
        if (cutShort) {
            fs::resize_file(source, 64); // the file header only
        } else {
            disk.Fill();
        }
        const auto before = DescriptorsOfInterest(disk.Folder());
        EXPECT_FALSE(before.empty()) << "the window reads its movie";
        for (int i = 0; i < 3; ++i) {
            for (const char* command : {"FileSave", "FileSaveAs"}) {
                SCOPED_TRACE(command);
                moviestest::DialogAnswerer answerer(disk.Folder() / "Copy.mov");
                w->RunMenuHandler(command);
                ExpectFailure(answerer.Messages(), "Save Failed!");
            }
        }
        EXPECT_EQ(DescriptorsOfInterest(disk.Folder()), before);
        w->Close();
    }
}

// After Save, and after Save As over a file that windows show (another window's, then the
// window's own), the windows read the saved file: none keeps the old one open once the saving
// window's undo no longer needs it, so its space goes back to the disk.
TEST_F(MovieFailureTest, WindowsReadTheFileASaveReplaced) {
    const fs::path other = MakeMovie(dir / "Other.mov", 160, 120, 1);
    ASSERT_FALSE(other.empty());
    auto w = Open(movie);
    auto shown = Open(other); // shows the file Save As replaces, unchanged
    ASSERT_TRUE(w && shown);
    const auto deleted = [&] { return DescriptorsOfInterest("/nonexistent"); };
    ASSERT_EQ(deleted(), std::vector<std::string>{});

    w->MoviePlayer1->SetSelStart(0.5);
    w->MoviePlayer1->SetSelLength(0.5);
    w->RunMenuHandler("EditClear");
    {
        moviestest::DialogAnswerer answerer;
        w->RunMenuHandler("FileSave");
        EXPECT_TRUE(answerer.Messages().empty());
    }
    // The window's undo may still read the replaced file, until the next edit replaces it.
    EXPECT_NEAR(w->tmovie->Duration(), 1.5, 0.05);
    EXPECT_NEAR(w->MoviePlayer1->SelStart(), 0.5, 0.01);

    // Save As over the other window's file, then over the window's own file.
    w->MoviePlayer1->SetSelStart(0);
    w->MoviePlayer1->SetSelLength(0.5);
    w->RunMenuHandler("EditClear");
    EXPECT_EQ(deleted(), std::vector<std::string>{}) << "after Save and an edit";
    for (const fs::path& destination : {other, movie}) {
        SCOPED_TRACE(destination.filename().string());
        {
            moviestest::DialogAnswerer answerer(destination);
            w->RunMenuHandler("FileSaveAs");
        }
        if (destination == other) {
            EXPECT_EQ(deleted(), std::vector<std::string>{});
        }
        EXPECT_NEAR(ProbeMovie(destination).duration, 1.0, 0.05);
    }
    EXPECT_NEAR(shown->tmovie->Duration(), 1.0, 0.05) << "the other window shows the saved file";
    EXPECT_TRUE(w->changed) << "Save As leaves the mark";
    EXPECT_NEAR(w->tmovie->Duration(), 1.0, 0.05);
    // Its undo read the file Save As replaced, until an edit replaces the undo.
    w->MoviePlayer1->SetSelStart(0);
    w->MoviePlayer1->SetSelLength(0.25);
    w->RunMenuHandler("EditClear");
    EXPECT_EQ(deleted(), std::vector<std::string>{}) << "after Save As and an edit";
}

// Damaged files opened as the user would: each either opens with what it still holds, which
// Save As and Export keep, or is refused with what is wrong with it and no window opens.
TEST_F(MovieFailureTest, DamagedFilesOpenWithWhatCanBeReadOrAreRefused) {
    const fs::path first = dir / "first.mov";
    testsupport::CommandOutput("ffmpeg -v error -i '" + movie.string() + "' -c copy -movflags +faststart '" +
                               first.string() + "'");
    Main::Instance()->Compression = "mjpa";
    Main::Instance()->FPS = 10;
    for (const auto& c : testsupport::DamagedMovies(testapp::ReadFile(movie), testapp::ReadFile(first))) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "Damaged.mov";
        testapp::WriteFile(file, c.bytes);
        if (!c.says.empty()) {
            moviestest::DialogAnswerer answerer;
            App().OpenMovie(FolderItem::FromPath(file));
            EXPECT_EQ(answerer.Messages(), std::vector<std::string>{"Cannot read that Format\n\n\u201c" +
                                                                    file.string() + "\u201d: " + c.says});
            EXPECT_TRUE(MovieWindows().empty());
            continue;
        }
        auto w = Open(file);
        ASSERT_TRUE(w);
        const double seconds = w->tmovie->Duration();
        EXPECT_GT(seconds, 0.5);
        EXPECT_LT(seconds, 1.5);
        const fs::path copy = dir / "Damaged copy.mov";
        const fs::path exported = dir / "Damaged.mp4";
        {
            moviestest::DialogAnswerer answerer(copy);
            w->RunMenuHandler("FileSaveAs");
            EXPECT_TRUE(answerer.Messages().empty()) << answerer.Messages().front();
        }
        {
            moviestest::FormatPicker format("MPEG-4 (H.264, AAC)");
            moviestest::DialogAnswerer answerer(exported);
            EXPECT_TRUE(w->RunMenuHandler("FileExport"));
            EXPECT_TRUE(answerer.Messages().empty()) << answerer.Messages().front();
        }
        // What opened: 10 pictures a second in the copy; rendered at 10 a second, one more.
        EXPECT_NEAR(ProbeMovie(copy).duration, seconds, 0.05);
        EXPECT_EQ(ProbeMovie(copy).frames, static_cast<int>(std::lround(seconds * 10)));
        EXPECT_EQ(ProbeMovie(exported).frames, static_cast<int>(std::lround(seconds * 10)) + 1);
        for (const auto& other : MovieWindows()) {
            other->Close();
        }
    }
}

// Damaged files whose pictures cannot be read open with all their sound and say so; Save As and
// Export then hold the same: that sound, and no pictures. One whose header ends only in its notes
// opens whole.
TEST_F(MovieFailureTest, DamagedFilesSayWhatTheyLackAndSaveAsAndExportAgree) {
    const fs::path mp4 = dir / "last.mp4";
    const fs::path fast = dir / "first.mp4";
    testsupport::CommandOutput(
        "ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=10:duration=2 -f lavfi -i "
        "sine=frequency=440:duration=2 -c:v libx264 -g 100 -c:a aac '" +
        mp4.string() + "' && ffmpeg -v error -i '" + mp4.string() + "' -c copy -movflags +faststart '" +
        fast.string() + "'");
    Main::Instance()->Compression = "mjpa";
    Main::Instance()->FPS = 10;
    const auto streams = [](const fs::path& file) {
        return testsupport::CommandOutput("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" +
                                          file.string() + "'");
    };
    const auto soundSeconds = [](const fs::path& file) {
        return std::atof(testsupport::CommandOutput("ffprobe -v error -select_streams a -show_entries "
                                                    "stream=duration -of csv=p=0 '" +
                                                    file.string() + "'")
                             .c_str());
    };
    for (const auto& c : testsupport::MisplacedPictures(testapp::ReadFile(mp4), testapp::ReadFile(fast),
                                                        testapp::ReadFile(movie))) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (c.name.rfind("header moved", 0) == 0 ? "Damaged.mov" : "Damaged.mp4");
        testapp::WriteFile(file, c.bytes);
        std::shared_ptr<MovieW> w;
        {
            moviestest::DialogAnswerer answerer;
            w = Open(file);
            const std::vector<std::string> said =
                c.lacks.empty() ? std::vector<std::string>{}
                                : std::vector<std::string>{"Only part of the movie can be read\n\n\u201c" +
                                                           file.string() + "\u201d: " + c.lacks};
            EXPECT_EQ(answerer.Messages(), said);
        }
        ASSERT_TRUE(w);
        EXPECT_NEAR(w->tmovie->Duration(), 2.0, 0.05);
        const fs::path copy = dir / "Damaged copy.mov";
        const fs::path exported = dir / "Damaged export.mp4";
        fs::remove(copy);
        fs::remove(exported);
        {
            moviestest::DialogAnswerer answerer(copy);
            w->RunMenuHandler("FileSaveAs");
            EXPECT_EQ(answerer.Messages(), std::vector<std::string>{});
        }
        {
            moviestest::FormatPicker format("MPEG-4 (H.264, AAC)");
            moviestest::DialogAnswerer answerer(exported);
            EXPECT_TRUE(w->RunMenuHandler("FileExport"));
            EXPECT_EQ(answerer.Messages(), std::vector<std::string>{});
        }
        const std::string kinds = c.lacks.empty() ? "video\naudio\n" : "audio\n";
        EXPECT_EQ(streams(copy), kinds);
        EXPECT_EQ(streams(exported), kinds);
        EXPECT_NEAR(soundSeconds(copy), w->tmovie->Duration(), 0.05);
        EXPECT_NEAR(soundSeconds(exported), w->tmovie->Duration(), 0.1);
        if (c.lacks.empty()) {
            EXPECT_EQ(ProbeMovie(copy).frames, 20);
        }
        w->Close();
    }
}

// The samples of an open movie gone from its file (cut short under the window): Save, Save As
// and Export each fail saying so, and leave no file.
TEST_F(MovieFailureTest, SamplesGoneUnderTheWindowAreReported) {
    auto w = Open(movie);
    ASSERT_TRUE(w);
    w->MoviePlayer1->SetSelStart(0.5);
    w->MoviePlayer1->SetSelLength(0.5);
    w->RunMenuHandler("EditClear");
    fs::resize_file(movie, 64);
    Main::Instance()->Compression = "mjpa";
    Main::Instance()->FPS = 10;
    struct Case {
        const char* command;
        const char* failure;
    } cases[] = {
        {"FileSave", "Save Failed!"}, {"FileSaveAs", "Save Failed!"}, {"FileExport", "Export Failed!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        moviestest::FormatPicker format("MPEG-4 (H.264, AAC)");
        moviestest::DialogAnswerer answerer(dir / "Out.mov");
        w->RunMenuHandler(c.command);
        ExpectFailure(answerer.Messages(), c.failure);
        EXPECT_NE(answerer.Messages().back().find("\u201c" + movie.string() + "\u201d: the file ends early"),
                  std::string::npos)
            << answerer.Messages().back();
        EXPECT_FALSE(fs::exists(dir / "Out.mov"));
    }
    EXPECT_EQ(MovieWindows(), std::vector<std::shared_ptr<MovieW>>{w});
}

TEST_F(MovieFailureTest, EmptiedMovieSavesAndReopens) {
    auto w = Open(movie);
    ASSERT_TRUE(w);
    w->RunMenuHandler("EditSelectAll");
    w->RunMenuHandler("EditClear");
    EXPECT_EQ(w->tmovie->Duration(), 0);
    {
        moviestest::DialogAnswerer answerer;
        w->RunMenuHandler("FileSave");
        EXPECT_TRUE(answerer.Messages().empty());
    }
    EXPECT_FALSE(w->changed);
    // A QuickTime file that keeps its picture and sound tracks, with nothing in them.
    EXPECT_EQ(testsupport::CommandOutput("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" +
                                         movie.string() + "'; echo $?"),
              "video\naudio\n0\n");
    w->Close();
    auto again = Open(movie);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->tmovie->Duration(), 0);
    EXPECT_EQ(again->NewWidth, 320);
}

TEST_F(MovieFailureTest, ClosedWhileExportingTheWindowLivesUntilTheFileIsWhole) {
    Main::Instance()->Compression = "mjpa";
    Main::Instance()->FPS = 10;
    // Closed while the frames are rendered, and while the exporter converts.
    for (bool converting : {false, true}) {
        SCOPED_TRACE(converting ? "converting" : "rendering");
        const fs::path out = dir / (converting ? "converting.mp4" : "rendering.mp4");
        auto opened = Open(movie);
        ASSERT_TRUE(opened);
        std::weak_ptr<MovieW> weak = opened;
        MovieW* raw = opened.get();
        opened.reset(); // only the program holds the window, as when a menu runs its handler
        bool aliveWhenClosed = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (int i = 0; i < WindowCount(); ++i) {
                auto p = std::dynamic_pointer_cast<ProgressWin>(WindowAt(i));
                if (p && !!std::dynamic_pointer_cast<QTProgressWin>(p) == converting && !weak.expired()) {
                    closer.stop();
                    weak.lock()->RunMenuHandler("FileClose");
                    // Closed, and only the export still holds it.
                    aliveWhenClosed = !weak.expired() && MovieWindows().empty();
                    return;
                }
            }
        });
        closer.start(0);
        {
            moviestest::FormatPicker format("MPEG-4 (H.264, AAC)");
            moviestest::DialogAnswerer answerer(out);
            EXPECT_TRUE(raw->RunMenuHandler("FileExport"));
            EXPECT_TRUE(answerer.Messages().empty());
        }
        EXPECT_TRUE(aliveWhenClosed);
        // Gone once the export has ended and control is back in the event loop.
        EXPECT_TRUE(testsupport::WaitFor([&] { return weak.expired(); }, 2000));
        EXPECT_TRUE(MovieWindows().empty());
        // 2 s at 10 frames a second: 21 frames.
        EXPECT_EQ(ProbeMovie(out).frames, 21);
    }
}
