// The recording road when settings, folders or the disk are bad: every recording ends with the
// program alive, its main window back and a movie that ffprobe reads; every failure says why in
// a message and leaves no file behind. Runs in the test session's display.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MoviesTestSupport.h"
#include "RegionTestSupport.h"
#include "TestApp.h"
#include "app/App.h"
#include "app/Quorvane_Module.h"
#include "movies/MovieW.h"
#include "platform/PluginKit.h"
#include "platform/QuickTime.h"
#include "recording/Main.h"
#include "recording/monitorWin.h"
#include "recording/screenWin.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/WaitFor.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Pump;
using testsupport::WaitFor;

// Answers every message box the program shows, keeping its text and whether its text and button
// were drawn (a box that draws nothing is one flat colour on screen).
class MessageWatch {
public:
    MessageWatch() {
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    std::vector<std::string> texts;
    bool allDrawn = true;

private:
    void Look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        if (++looks_ < 4) {
            return; // let it be mapped and painted first
        }
        looks_ = 0;
        const QRect g = box->frameGeometry();
        auto shot = platform::ScreenshotRectMBS(box->geometry().x(), box->geometry().y(), box->width(),
                                                box->height());
        int dark = 0, light = 0;
        if (shot) {
            for (int y = 0; y < shot->Height(); y += 2) {
                for (int x = 0; x < shot->Width(); x += 2) {
                    platform::Color c = shot->Pixel(x, y);
                    int sum = static_cast<int>(((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255));
                    (sum < 200 ? dark : light) += 1;
                }
            }
        }
        (void)g;
        // Text on a light background: mostly light with some dark pixels.
        if (!(light > dark && dark > 0)) {
            allDrawn = false;
        }
        texts.push_back(box->text().toStdString());
        box->done(0);
    }
    QTimer timer_;
    int looks_ = 0;
};

int MovieWindows() {
    int n = 0;
    for (int i = 0; i < platform::WindowCount(); ++i) {
        if (std::dynamic_pointer_cast<MovieW>(platform::WindowAt(i))) {
            ++n;
        }
    }
    return n;
}

void CloseMovieWindows() {
    for (int i = platform::WindowCount() - 1; i >= 0; --i) {
        if (auto w = std::dynamic_pointer_cast<MovieW>(platform::WindowAt(i))) {
            w->Close();
        }
    }
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        files.push_back(e.path());
    }
    return files;
}

// Every entry under `folder` with what a file holds, one a line.
std::string Listing(const fs::path& folder) {
    std::string out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        out += e.path().string() + (e.is_regular_file() ? ": " + testapp::ReadFile(e.path()) : "/") + "\n";
    }
    return out;
}

// The video track's size and the frames decoded, as ffprobe reads the movie.
std::string Probe(const fs::path& movie) {
    return testsupport::CommandOutput("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                      "stream=codec_type,width,height,nb_read_frames -of default=nw=1 '" +
                                      movie.string() + "'");
}

// The frames of the video track; 0 also when the movie has no video track that holds a frame (a
// track that never got one is left out by readers).
int FramesIn(const std::string& probe) {
    auto at = probe.find("nb_read_frames=");
    return at == std::string::npos ? 0 : std::atoi(probe.c_str() + at + 15);
}

// The kinds of the movie's streams as ffprobe reads them, one a line ("video\naudio\n").
std::string Streams(const fs::path& movie) {
    return testsupport::CommandOutput("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" +
                                      movie.string() + "'");
}

// A QuickTime movie that ffprobe reads without a complaint.
bool Readable(const fs::path& movie) {
    std::string out = testsupport::CommandOutput(
        "ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 '" + movie.string() +
        "' 2>&1");
    return out.rfind("mov,", 0) == 0 && out.find('\n') == out.size() - 1;
}

// Runs the test case `name` of this suite again as the user nobody, on the same display, and
// checks that it passes there: folder permissions do not stop root.
void PassesAsNobody(const std::string& name) {
    std::string templ = "/tmp/tillowen-nobody.XXXXXX";
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    const fs::path runtime = templ;
    ASSERT_EQ(std::system(("chown nobody '" + runtime.string() + "'").c_str()), 0);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command = "runuser -u nobody -- env DISPLAY='" + std::string(std::getenv("DISPLAY")) +
                                "' XDG_RUNTIME_DIR='" + runtime.string() +
                                "' PULSE_SERVER=unix:/nonexistent '" + self +
                                "' --gtest_filter=RecordingFailures." + name + " 2>&1";
    std::string output = testsupport::CommandOutput(command + "; echo exit=$?");
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    fs::remove_all(runtime);
}

class RecordingFailures : public ::testing::Test {
protected:
    void SetUp() override {
        testapp::StartProgram();
        main = Main::Instance();
        main->CheckBox4->SetValue(false);
        main->posX = 40;
        main->posY = 50;
        main->MousePic = std::make_shared<platform::Picture>(12, 19);
        // The test process's own focus changes must not count as the user bringing the program
        // to the front, which stops a recording.
        App().doneopening = false;
    }
    // A start from the region window's accept, as the user's Return gives it.
    void Start(const fs::path& folder) {
        Quorvane_Module::SaveFolder = platform::FolderItem::FromPath(folder);
        main->isRecording = true;
        main->DoRecord();
    }
    // A recording of about `ms`, stopped with the button; returns once the movie was opened.
    void RecordAndStop(const fs::path& folder, int ms) {
        const int windowsBefore = MovieWindows();
        Start(folder);
        ASSERT_EQ(main->PushButton1->Caption(), "Stop");
        Pump(ms);
        main->PushButton1->Push();
        EXPECT_TRUE(WaitFor([&] { return MovieWindows() > windowsBefore; }, 4000))
            << "no movie window opened";
    }
    std::shared_ptr<Main> main;
};

// Whether the movie library makes a track at a rate that makes no frames, and so writes a movie
// with an empty video track and keeps the frames written before a disk filled.
bool LibraryWritesEmptyTracks() {
    auto folder = testapp::TempDir();
    auto movie = platform::EditableMovie::CreateMovie(*platform::FolderItem::FromPath(folder / "probe.mov"));
    try {
        return movie && movie->NewVideoTrack(8, 8, 0) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

TEST_F(RecordingFailures, EveryRateStartsAndStopsWithAReadableMovie) {
    if (!LibraryWritesEmptyTracks()) {
        GTEST_SKIP() << "the movie library does not yet make video tracks at a rate of 0";
    }
    struct Case {
        const char* name;
        double fps;
        int frames; // -1: more than five, -2: at least the first
    } cases[] = {
        // No interval to wait: a frame on every pass.
        {"-1", -1, -1},         {"-0", -0.0, -1},        {"NaN", std::nan(""), -1},
        {"+inf", INFINITY, -1}, {"-inf", -INFINITY, -1}, {"0.00001 (the first frame, at once)", 0.00001, -2},
        {"30", 30, -1}};
    MessageWatch messages;
    // 200 pixels a row is no multiple of the scaler's vectors: opening the movie once overran the
    // decoded picture.
    main->EditField2->SetText("200");
    main->EditField3->SetText("150");
    main->isFitDimensions = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto folder = testapp::TempDir();
        main->FPS = c.fps;
        RecordAndStop(folder, 600);
        EXPECT_TRUE(main->Visible());
        EXPECT_EQ(main->PushButton1->Caption(), "Record");
        EXPECT_EQ(main->Timer2->Mode(), 2);
        auto files = FilesIn(folder);
        ASSERT_EQ(files.size(), 1u);
        std::string probe = Probe(files[0]);
        EXPECT_TRUE(Readable(files[0])) << Readable(files[0]);
        if (c.frames >= 0) {
            EXPECT_EQ(FramesIn(probe), c.frames) << probe;
        } else if (c.frames == -2) {
            EXPECT_GE(FramesIn(probe), 1) << probe;
        } else {
            EXPECT_GT(FramesIn(probe), 5) << probe;
            // Retimed to the capture times: the movie lasts about as long as the recording ran.
            const double seconds = std::atof(
                testsupport::CommandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                           files[0].string() + "'")
                    .c_str());
            EXPECT_GT(seconds, 0.1);
            EXPECT_LT(seconds, 5);
        }
        CloseMovieWindows();
    }
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
}

// A recording that makes no frame, and so no sound either: at a rate of 0, or stopped before its
// first pass. The user is told why, and no empty movie is left or opened.
TEST_F(RecordingFailures, NoFrameSaysWhyAndLeavesNoFile) {
    struct Case {
        const char* name;
        double fps;
        int stopAfter; // ms of recording before the stop; 0: before the first pass
        const char* says;
    } cases[] = {{"a rate of 0", 0, 600,
                  "A frame rate of 0 records no picture: \"Quorvane.mov\" was not kept. Choose a frame rate "
                  "with \"Options...\"."},
                 {"a stop before the first frame", 10, 0,
                  "\"Quorvane.mov\" was not kept: no picture was recorded before the stop."}};
    main->EditField2->SetText("200");
    main->EditField3->SetText("150");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageWatch messages;
        main->FPS = c.fps;
        const auto folder = testapp::TempDir();
        if (c.stopAfter > 0) {
            Start(folder);
            ASSERT_EQ(main->PushButton1->Caption(), "Stop");
            Pump(c.stopAfter);
            main->PushButton1->Push();
        } else {
            main->StopRecording = true; // asked for as the recording starts: its first pass stops it
            Start(folder);
        }
        ASSERT_TRUE(WaitFor([&] { return !messages.texts.empty(); }, 4000)) << "no message";
        EXPECT_EQ(messages.texts[0], c.says);
        EXPECT_EQ(FilesIn(folder), std::vector<fs::path>{});
        EXPECT_EQ(MovieWindows(), 0);
        EXPECT_EQ(main->PushButton1->Caption(), "Record");
        EXPECT_EQ(main->Timer2->Mode(), 2);
    }
}

TEST_F(RecordingFailures, SizesOfNothingOrMoreThanTheDesktopRecordAtSizesThatFit) {
    // The desktop of the test session is 1440 x 900.
    const int sw = Quorvane_Module::ScreenWidth(), sh = Quorvane_Module::ScreenHeight();
    struct Case {
        const char* name;
        const char* width;
        const char* height;
        bool fit;
        int fitW, fitH;
        int trackW, trackH; // 0: not looked at
        bool frames;
    } cases[] = {{"a rubber band of 0 x 0", "0", "0", false, 640, 480, 0, 0, false},
                 {"a negative width", "-20", "240", false, 640, 480, 0, 0, false},
                 {"fitted into 0 x 0", "800", "600", true, 0, 0, 0, 0, false},
                 {"99999999 wide and high", "99999999", "99999999", false, 640, 480, sw, sh, true},
                 {"99999999 wide, fitted", "99999999", "600", true, 640, 480, 640, 0, true},
                 {"a size that fits", "800", "600", false, 640, 480, 800, 600, true}};
    main->FPS = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageWatch messages;
        auto folder = testapp::TempDir();
        main->EditField2->SetText(c.width);
        main->EditField3->SetText(c.height);
        main->isFitDimensions = c.fit;
        main->FitWidth = c.fitW;
        main->FitHeight = c.fitH;
        if (c.frames) {
            RecordAndStop(folder, 500);
        } else {
            // No frame: no empty movie is kept or opened, and the user is told.
            Start(folder);
            ASSERT_EQ(main->PushButton1->Caption(), "Stop");
            Pump(500);
            main->PushButton1->Push();
            ASSERT_TRUE(WaitFor([&] { return !messages.texts.empty(); }, 4000)) << "no message";
            EXPECT_EQ(messages.texts[0],
                      "\"Quorvane.mov\" was not kept: no picture was recorded before the stop.");
            EXPECT_EQ(MovieWindows(), 0);
        }
        EXPECT_LE(main->MW, sw);
        EXPECT_LE(main->MH, sh);
        EXPECT_TRUE(main->Visible());
        EXPECT_EQ(main->PushButton1->Caption(), "Record");
        auto files = FilesIn(folder);
        if (!c.frames) {
            EXPECT_EQ(files, std::vector<fs::path>{});
            continue;
        }
        EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(Readable(files[0]));
        std::string probe = Probe(files[0]);
        if (c.trackW) {
            EXPECT_NE(probe.find("width=" + std::to_string(c.trackW)), std::string::npos) << probe;
        }
        if (c.trackH) {
            EXPECT_NE(probe.find("height=" + std::to_string(c.trackH)), std::string::npos) << probe;
        }
        EXPECT_GT(FramesIn(probe), 0) << probe;
        CloseMovieWindows();
    }
}

TEST_F(RecordingFailures, AnUnknownCompressorRecordsWithTheFirstOffered) {
    ASSERT_FALSE(main->compressionTypes.empty());
    main->Compression = "zzzz";
    main->FPS = 10;
    main->EditField2->SetText("320");
    main->EditField3->SetText("240");
    main->isFitDimensions = false;
    auto folder = testapp::TempDir();
    RecordAndStop(folder, 500);
    EXPECT_EQ(main->Compression, main->compressionTypes.front());
    auto files = FilesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(Readable(files[0]));
    EXPECT_GT(FramesIn(Probe(files[0])), 0);
}

TEST_F(RecordingFailures, AStartThatCannotMakeItsMovieSaysWhyAndLeavesNoFile) {
    auto base = testapp::TempDir();
    testapp::WriteFile(base / "a file", "not a folder");
    fs::create_directory(base / "read-only");
    // A read-only file system stops root too; folders of mode 555 stop only ordinary users.
    bool readOnly = ::mount("tmpfs", (base / "read-only").c_str(), "tmpfs", MS_RDONLY, "size=1m") == 0;
    struct Case {
        const char* name;
        fs::path folder;
        const char* reason;
    } cases[] = {{"missing", base / "missing", "does not exist"},
                 {"a file", base / "a file", "is not a folder"},
                 {"read-only", base / "read-only", "Read-only file system"}};
    MessageWatch messages;
    main->FPS = 10;
    main->EditField2->SetText("320");
    main->EditField3->SetText("240");
    for (const auto& c : cases) {
        if (std::string(c.name) == "read-only" && !readOnly) {
            continue; // no mount here (not root): the other cases still say why
        }
        SCOPED_TRACE(c.name);
        messages.texts.clear();
        Start(c.folder);
        ASSERT_TRUE(WaitFor([&] { return !messages.texts.empty(); }, 3000)) << "no message";
        EXPECT_NE(messages.texts[0].find(c.folder.string()), std::string::npos) << messages.texts[0];
        EXPECT_NE(messages.texts[0].find(c.reason), std::string::npos) << messages.texts[0];
        EXPECT_TRUE(main->Visible());
        EXPECT_FALSE(main->isRecording);
        EXPECT_EQ(main->PushButton1->Caption(), "Record");
        EXPECT_EQ(main->RecordTimer->Mode(), 0);
        EXPECT_EQ(main->Timer2->Mode(), 2);
        if (fs::is_directory(c.folder)) {
            EXPECT_TRUE(FilesIn(c.folder).empty());
        }
    }
    EXPECT_TRUE(messages.allDrawn) << "a message box drew no text";
    if (readOnly) {
        ::umount((base / "read-only").c_str());
    }
}

// What lies at the movie's path when a recording starts: an old movie and a link (dangling or
// not) make way, the link's target never touched; a folder or a pipe stays, and the start says
// why it cannot record. The movie's name is one no entry of the folder has, so something lies
// there only when the folder cannot be listed: a drop folder the user may write into but not
// read (run as the user nobody, as root reads every folder).
TEST_F(RecordingFailures, OnlyAnOldMovieOrALinkAtTheMoviesPathMakesWay) {
    if (::geteuid() == 0) {
        PassesAsNobody("OnlyAnOldMovieOrALinkAtTheMoviesPathMakesWay");
        return;
    }
    struct Case {
        const char* name;
        std::function<void(const fs::path& movie, const fs::path& elsewhere)> make;
        const char* refusal; // empty: the recording is made
    } cases[] = {
        {"an old movie", [](const fs::path& movie, const fs::path&) { testapp::WriteFile(movie, "old"); },
         ""},
        {"a dangling link",
         [](const fs::path& movie, const fs::path& elsewhere) {
             fs::create_symlink(elsewhere / "missing.mov", movie);
         },
         ""},
        {"a link to the user's file",
         [](const fs::path& movie, const fs::path& elsewhere) {
             testapp::WriteFile(elsewhere / "keep.mov", "the user's");
             fs::create_symlink(elsewhere / "keep.mov", movie);
         },
         ""},
        {"a link to a folder",
         [](const fs::path& movie, const fs::path& elsewhere) {
             fs::create_directory(elsewhere / "folder");
             fs::create_symlink(elsewhere / "folder", movie);
         },
         ""},
        {"a folder", [](const fs::path& movie, const fs::path&) { fs::create_directory(movie); },
         "Is a directory"},
        {"a pipe",
         [](const fs::path& movie, const fs::path&) { ASSERT_EQ(::mkfifo(movie.c_str(), 0644), 0); },
         "not a regular file"},
    };
    main->FPS = 10;
    main->EditField2->SetText("320");
    main->EditField3->SetText("240");
    main->isFitDimensions = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = testapp::TempDir(), elsewhere = testapp::TempDir();
        const fs::path movie = folder / "Quorvane.mov";
        c.make(movie, elsewhere);
        const auto kindBefore = fs::symlink_status(movie).type();
        const std::string targetsBefore = Listing(elsewhere);
        fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec);
        MessageWatch messages;
        if (std::string(c.refusal).empty()) {
            RecordAndStop(folder, 500);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(movie)));
            EXPECT_TRUE(Readable(movie));
            EXPECT_GT(FramesIn(Probe(movie)), 0);
            EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
            CloseMovieWindows();
        } else {
            Start(folder);
            ASSERT_TRUE(WaitFor([&] { return !messages.texts.empty(); }, 3000)) << "no message";
            EXPECT_NE(messages.texts[0].find("Quorvane.mov"), std::string::npos) << messages.texts[0];
            EXPECT_NE(messages.texts[0].find(c.refusal), std::string::npos) << messages.texts[0];
            EXPECT_EQ(fs::symlink_status(movie).type(), kindBefore);
            EXPECT_EQ(main->PushButton1->Caption(), "Record");
        }
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(FilesIn(folder).size(), 1u);
        EXPECT_EQ(Listing(elsewhere), targetsBefore) << "a link's target was touched";
    }
}

TEST_F(RecordingFailures, AFullDiskStopsTheRecordingAndKeepsWhatWasWritten) {
    auto folder = testapp::TempDir() / "small disk";
    fs::create_directory(folder);
    // Keeping the frames written before the disk filled is the movie library's part.
    const bool keeps = LibraryWritesEmptyTracks();
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m") != 0) {
        GTEST_SKIP() << "a small disk needs root";
    }
    struct Unmount {
        fs::path p;
        ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
    } unmount{folder};
    MessageWatch messages;
    main->FPS = 30;
    main->EditField2->SetText("1440");
    main->EditField3->SetText("900");
    main->isFitDimensions = false;
    main->Quality = 100;
    const int windowsBefore = MovieWindows();
    Start(folder);
    ASSERT_EQ(main->PushButton1->Caption(), "Stop");
    // The recording stops by itself once the disk is full.
    ASSERT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Record"; }, 30000))
        << "it never stopped";
    ASSERT_TRUE(WaitFor([&] { return !messages.texts.empty(); }, 4000)) << "no message";
    EXPECT_NE(messages.texts[0].find("No space left on device"), std::string::npos) << messages.texts[0];
    EXPECT_NE(messages.texts[0].find(folder.string()), std::string::npos) << messages.texts[0];
    EXPECT_TRUE(messages.allDrawn) << "the message box drew no text";
    EXPECT_TRUE(main->Visible());
    EXPECT_EQ(main->Timer2->Mode(), 2);
    if (keeps) {
        EXPECT_GT(MovieWindows(), windowsBefore) << "the kept movie was not opened";
        auto files = FilesIn(folder);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(Readable(files[0]));
        EXPECT_GT(FramesIn(Probe(files[0])), 0) << Probe(files[0]);
    }
}

// A recording with sound on a disk that fills: not at all, after the pictures but before the
// sound is merged, and before the first picture. The message says what the movie holds (no
// message when it holds everything), and ffprobe finds just that in it.
TEST_F(RecordingFailures, AFullDiskIsToldWithWhatTheMovieHolds) {
    if (!main->audioGrabber) {
        main->SetUpSoundGrabber();
    }
    if (!main->audioGrabber) {
        GTEST_SKIP() << "no sound server (run under scripts/test-session)";
    }
    struct Case {
        const char* name;
        const char* compression;
        double fps;
        const char* width;
        const char* height;
        std::uintmax_t leave;  // bytes left free before the start; 0: the disk is not filled then
        std::size_t fillAfter; // frames taken before the disk is filled; 0: not filled then
        const char* says;      // the message's last line; "" when no message is shown
        const char* streams;   // what ffprobe finds
        bool anyFrame;
    } cases[] = {
        {"the disk keeps everything", "mjpa", 10, "320", "240", 0, 0, "", "video\naudio\n", true},
        // Three pictures 4 s apart: 8 s of sound outgrow the room kept for the header.
        {"full before the sound is merged", "mjpa", 0.25, "320", "240", 0, 3,
         "\"Quorvane.mov\" holds the pictures without the sound.", "video\n", true},
        // Nothing is kept: no empty movie stays behind, and no window opens.
        {"full before the first picture", "raw ", 10, "1440", "900", 512 * 1024, 0,
         "\"Quorvane.mov\" was not kept: no picture reached the disk.", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        moviestest::SmallDisk disk(testapp::TempDir() / "small disk");
        if (!disk.Mounted()) {
            GTEST_SKIP() << "a small disk needs root";
        }
        if (c.leave > 0) {
            disk.Fill(c.leave);
        }
        ASSERT_NE(std::find(main->compressionTypes.begin(), main->compressionTypes.end(), c.compression),
                  main->compressionTypes.end());
        main->Compression = c.compression;
        main->FPS = c.fps;
        main->EditField2->SetText(c.width);
        main->EditField3->SetText(c.height);
        main->isFitDimensions = false;
        main->CheckBox4->SetValue(true);
        main->CheckAudio();
        MessageWatch messages;
        const int windowsBefore = MovieWindows();
        Start(disk.Folder());
        ASSERT_EQ(main->PushButton1->Caption(), "Stop");
        if (c.fillAfter > 0) {
            ASSERT_TRUE(WaitFor([&] { return main->frameTime.size() >= c.fillAfter; }, 20000));
            disk.Fill();
            main->PushButton1->Push();
        } else if (c.leave == 0) {
            Pump(1500);
            main->PushButton1->Push();
        }
        ASSERT_TRUE(WaitFor([&] { return main->PushButton1->Caption() == "Record"; }, 10000));
        const bool kept = std::string(c.streams) != "";
        if (kept) {
            EXPECT_TRUE(WaitFor([&] { return MovieWindows() > windowsBefore; }, 4000)) << "no movie window";
        }
        Pump(600); // a message comes with the window
        EXPECT_EQ(MovieWindows() > windowsBefore, kept);
        const fs::path movie = disk.Folder() / "Quorvane.mov";
        EXPECT_EQ(fs::exists(movie), kept);
        auto names = disk.Names();
        names.erase(std::remove(names.begin(), names.end(), "filler"), names.end());
        EXPECT_EQ(names, kept ? std::vector<std::string>{"Quorvane.mov"} : std::vector<std::string>{});
        if (kept) {
            EXPECT_EQ(Streams(movie), c.streams);
            EXPECT_EQ(FramesIn(Probe(movie)) > 0, c.anyFrame);
        }
        if (std::string(c.says).empty()) {
            EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
        } else {
            ASSERT_EQ(messages.texts.size(), 1u);
            const std::string& text = messages.texts[0];
            EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
            EXPECT_EQ(text.substr(text.rfind('\n') + 1), c.says) << text;
        }
        CloseMovieWindows();
    }
    main->CheckBox4->SetValue(false);
}

// The sound fails while the pictures are recorded: its input goes away, or its scratch folder is
// full; or its chosen input is gone before the start, and the default input is recorded instead.
// The stop's message says why, with what the movie holds, and ffprobe agrees.
TEST_F(RecordingFailures, SoundFailuresAreToldWithThePictures) {
    if (!main->audioGrabber) {
        main->SetUpSoundGrabber();
    }
    if (!main->audioGrabber) {
        GTEST_SKIP() << "no sound server (run under scripts/test-session)";
    }
    const fs::path scratch = Need(Quorvane_Module::ScratchFolder()).Path();
    struct Case {
        const char* name;
        const char* says; // in the message
        bool withSound;   // the movie must hold the sound; else it may or may not
    } cases[] = {{"the input goes away", "The sound recording ended early: The sound input stopped", false},
                 {"the scratch folder is full", "No space left on device", false},
                 // As after its microphone was unplugged: the server has no such input.
                 {"the input is gone before the start",
                  "The sound input \"tw_unplugged.monitor\" is not there; the sound was recorded from the "
                  "default input, \"Monitor of TestSine\".",
                  true}};
    main->Compression = main->compressionTypes.front();
    main->FPS = 10;
    main->EditField2->SetText("320");
    main->EditField3->SetText("240");
    main->isFitDimensions = false;
    main->CheckBox4->SetValue(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool inputGoes = std::string(c.name) == "the input goes away";
        std::vector<std::string> modules;
        std::unique_ptr<moviestest::SmallDisk> scratchDisk;
        if (c.withSound) {
            main->audioGrabber->SetAudioDevice("tw_unplugged.monitor");
        } else if (inputGoes) {
            // An input of its own, and the server's command interface that can end its streams.
            for (const char* module : {"module-null-sink sink_name=tw_gone", "module-cli-protocol-unix"}) {
                modules.push_back(testsupport::CommandOutput("pactl load-module " + std::string(module)));
                ASSERT_FALSE(modules.back().empty());
            }
            main->audioGrabber->SetAudioDevice("tw_gone.monitor");
        } else {
            main->audioGrabber->SetAudioDevice("");
            main->CheckAudio();
            fs::create_directories(scratch);
            scratchDisk = std::make_unique<moviestest::SmallDisk>(scratch, 1);
            if (!scratchDisk->Mounted()) {
                GTEST_SKIP() << "a small disk needs root";
            }
            scratchDisk->Fill(32 * 1024); // a fraction of a second of sound
        }
        auto folder = testapp::TempDir();
        MessageWatch messages;
        const int windowsBefore = MovieWindows();
        Start(folder);
        ASSERT_EQ(main->PushButton1->Caption(), "Stop");
        // The sound starts with the first picture.
        ASSERT_TRUE(WaitFor([&] { return !main->frameTime.empty(); }, 5000));
        Pump(1000);
        if (inputGoes) {
            // The server ends the program's stream on that input, as when its device goes away.
            const std::string source = testsupport::CommandOutput(
                "pactl list short sources | awk '$2 == \"tw_gone.monitor\" { printf $1 }'");
            ASSERT_FALSE(source.empty());
            testsupport::CommandOutput("pactl list short source-outputs | awk '$2 == " + source +
                                       " { print $1 }' | xargs -r -n1 pacmd kill-source-output");
            Pump(500);
        }
        main->PushButton1->Push();
        const bool told = WaitFor([&] { return !messages.texts.empty(); }, 5000);
        for (const auto& module : modules) {
            testsupport::CommandOutput("pactl unload-module " + module);
        }
        ASSERT_TRUE(told) << "no message";
        EXPECT_TRUE(WaitFor([&] { return MovieWindows() > windowsBefore; }, 4000)) << "no movie window";
        const std::string& text = messages.texts[0];
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        const fs::path movie = folder / "Quorvane.mov";
        EXPECT_GT(FramesIn(Probe(movie)), 0);
        const std::string last = text.substr(text.rfind('\n') + 1);
        if (c.withSound || Streams(movie) == "video\naudio\n") {
            EXPECT_EQ(Streams(movie), "video\naudio\n");
            EXPECT_EQ(last, "\"Quorvane.mov\" holds the pictures and the sound.") << text;
        } else {
            EXPECT_EQ(Streams(movie), "video\n");
            EXPECT_EQ(last, "\"Quorvane.mov\" holds the pictures without the sound.") << text;
        }
        CloseMovieWindows();
    }
    main->CheckBox4->SetValue(false);
}

// The recording's file, or its whole save folder, deleted while it runs: the stop says that
// the movie could not be kept, naming it, and opens no window. A save folder renamed while it
// runs, with a new folder made under its old name: the movie is whole in the renamed folder,
// the stop says so, and that movie opens.
TEST_F(RecordingFailures, AMovieDeletedOrMovedWhileRecordingIsToldAsItIs) {
    main->Compression = main->compressionTypes.front();
    main->FPS = 10;
    main->EditField2->SetText("320");
    main->EditField3->SetText("240");
    main->isFitDimensions = false;
    struct Case {
        const char* name;
        const char* says;
        bool opens;
    } cases[] = {{"the movie deleted", "the file was deleted", false},
                 {"the save folder deleted", "its folder was deleted", false},
                 {"the save folder renamed", "was moved while it was recorded; it is whole at", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path base = testapp::TempDir();
        const fs::path folder = base / "Movies", renamed = base / "Movies renamed";
        fs::create_directory(folder);
        MessageWatch messages;
        const int windowsBefore = MovieWindows();
        Start(folder);
        ASSERT_EQ(main->PushButton1->Caption(), "Stop");
        Pump(500);
        const fs::path movie = folder / "Quorvane.mov";
        ASSERT_TRUE(fs::exists(movie));
        const std::string kind = c.name;
        if (kind == "the movie deleted") {
            fs::remove(movie);
        } else if (kind == "the save folder deleted") {
            fs::remove_all(folder);
        } else {
            fs::rename(folder, renamed);
            fs::create_directory(folder);
        }
        Pump(300);
        main->PushButton1->Push();
        ASSERT_TRUE(WaitFor([&] { return !messages.texts.empty(); }, 4000)) << "no message";
        const std::string& text = messages.texts[0];
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        Pump(300);
        EXPECT_EQ(MovieWindows(), windowsBefore + (c.opens ? 1 : 0));
        EXPECT_EQ(main->PushButton1->Caption(), "Record");
        EXPECT_EQ(main->Timer2->Mode(), 2);
        EXPECT_FALSE(fs::exists(movie));
        if (c.opens) {
            EXPECT_EQ(text, "\"Quorvane.mov\" was moved while it was recorded; it is whole at \"" +
                                (renamed / "Quorvane.mov").string() + "\".");
            EXPECT_GT(FramesIn(Probe(renamed / "Quorvane.mov")), 0);
            CloseMovieWindows();
        } else {
            EXPECT_EQ(text.rfind("The recording could not be saved: ", 0), 0u) << text;
            EXPECT_NE(text.find(movie.string()), std::string::npos) << text;
        }
    }
}

TEST_F(RecordingFailures, AMessageShowsItsTextWhileTheMainWindowIsHidden) {
    MessageWatch messages;
    main->Hide();
    Pump(200);
    platform::MsgBox("Cannot read that Format");
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_TRUE(messages.allDrawn) << "the message box drew no text";
}

namespace {
std::string BigEndian(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
            static_cast<char>(u)};
}
// Puts `values` in place of the Int32s that follow the run `marker` in the file's bytes.
void Patch(std::string& bytes, const std::string& marker,
           std::initializer_list<std::pair<int, std::int32_t>> values) {
    auto at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(marker, at + 1), std::string::npos) << "the marker is not unique";
    for (const auto& [offset, v] : values) {
        bytes.replace(at + marker.size() + static_cast<std::size_t>(offset), 4, BigEndian(v));
    }
}
// A shown window with the window manager's frame around it, title bar included, as the X server
// has it: the window's place on the screen and the frame's extents that the manager gives it.
struct Framed {
    int left = 0, top = 0, right = 0, bottom = 0;
};
std::optional<Framed> FrameOf(const platform::Window& w) {
    const std::string id = std::to_string(w.Handle());
    const std::string info = testsupport::CommandOutput("xwininfo -id " + id + " 2>/dev/null");
    auto field = [&](const std::string& name) -> std::optional<int> {
        auto at = info.find(name + ":");
        if (at == std::string::npos) {
            return std::nullopt;
        }
        return std::atoi(info.c_str() + at + name.size() + 1);
    };
    const auto x = field("Absolute upper-left X"), y = field("Absolute upper-left Y");
    const auto width = field("Width"), height = field("Height");
    int l = 0, r = 0, t = 0, b = 0;
    const std::string extents =
        testsupport::CommandOutput("xprop -id " + id + " _NET_FRAME_EXTENTS 2>/dev/null");
    auto eq = extents.find('=');
    if (!x || !y || !width || !height || eq == std::string::npos ||
        std::sscanf(extents.c_str() + eq + 1, " %d , %d , %d , %d", &l, &r, &t, &b) != 4 || t <= 0) {
        return std::nullopt; // not framed (yet)
    }
    return Framed{*x - l, *y - t, *x + *width + r, *y + *height + b};
}
std::ostream& operator<<(std::ostream& os, const std::optional<Framed>& f) {
    if (!f) {
        return os << "no frame";
    }
    return os << "frame (" << f->left << ", " << f->top << ") to (" << f->right << ", " << f->bottom << ")";
}
} // namespace

// A preferences file from another machine or a damaged one: window places at the integer limits
// or partly off the desktop, tops above it, a monitor of 16000 x 16000, a compressor this machine
// lacks. The program starts with its windows wholly on the desktop, the window manager's frame
// and title bar included (so the main window's return to the desktop never needs to fire, and
// every title bar can be dragged), and records with a compressor it has; places that show a
// whole window are kept.
TEST_F(RecordingFailures, PreferencesBeyondTheDesktopAreBroughtOntoIt) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const int sw = Quorvane_Module::ScreenWidth(), sh = Quorvane_Module::ScreenHeight();
    struct Case {
        const char* name;
        std::int32_t mainLeft, mainTop, monLeft, monTop, monSize;
        bool kept; // the places stay as they were written
    } cases[] = {{"at the integer limits", kMax, kMin, kMin, kMax, 16000, false},
                 {"a corner on the desktop", sw - 20, sh - 20, -300, -200, 300, false},
                 {"the title bars above the desktop", 50, -1, 200, -12, 300, false},
                 {"wholly on the desktop", 30, 40, 200, 300, 300, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mon = monitorWin::Instance();
        main->EditField2->SetText("1234");
        main->EditField3->SetText("567");
        main->Compression = "zzzz";
        mon->SetLeft(111);
        mon->SetTop(222);
        mon->SetWidth(333);
        mon->SetHeight(244);
        mon->Show(); // it comes back shown, so it has a frame
        Quorvane_Module::SavePref();
        std::string bytes = testapp::ReadFile(testapp::PrefsPath());
        // Main: width, height, then left and top. Monitor: left, top, a Boolean, width, height.
        Patch(bytes, BigEndian(1234) + BigEndian(567), {{0, c.mainLeft}, {4, c.mainTop}});
        Patch(bytes, BigEndian(111) + BigEndian(222),
              {{-8, c.monLeft}, {-4, c.monTop}, {1, c.monSize}, {5, c.monSize}});
        testapp::WriteFile(testapp::PrefsPath(), bytes);

        testapp::RestartProgram();
        main = Main::Instance();
        mon = monitorWin::Instance();
        EXPECT_LE(mon->Width(), sw);
        EXPECT_LE(mon->Height(), sh);
        for (platform::Window* w :
             {static_cast<platform::Window*>(main.get()), static_cast<platform::Window*>(mon.get())}) {
            SCOPED_TRACE(w->Title());
            // On the desktop along each axis where it fits; a frame larger than the desktop starts
            // at its edge, so the title bar is still on it.
            auto along = [](int low, int high, int desktop) {
                return high - low <= desktop ? low >= 0 && high <= desktop : low == 0;
            };
            std::optional<Framed> frame;
            EXPECT_TRUE(WaitFor(
                [&] {
                    frame = FrameOf(*w);
                    return frame && along(frame->left, frame->right, sw) &&
                           along(frame->top, frame->bottom, sh);
                },
                3000))
                << frame;
        }
        if (c.kept) {
            EXPECT_EQ(main->Left(), c.mainLeft);
            EXPECT_EQ(main->Top(), c.mainTop);
            EXPECT_EQ(mon->Left(), c.monLeft);
            EXPECT_EQ(mon->Top(), c.monTop);
        }
        EXPECT_EQ(main->Compression, main->compressionTypes.front());
    }
}

// A folder that an ordinary user may not write into (mode 555; root writes into it anyway): the
// test runs again as the user nobody, on the same display.
TEST_F(RecordingFailures, AFolderTheUserMayNotWriteIntoSaysWhyAndLeavesNoFile) {
    if (::geteuid() == 0) {
        PassesAsNobody("AFolderTheUserMayNotWriteIntoSaysWhyAndLeavesNoFile");
        return;
    }
    auto folder = testapp::TempDir() / "read-only";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    MessageWatch messages;
    main->FPS = 10;
    main->EditField2->SetText("320");
    main->EditField3->SetText("240");
    Start(folder);
    ASSERT_TRUE(WaitFor([&] { return !messages.texts.empty(); }, 3000)) << "no message";
    EXPECT_NE(messages.texts[0].find(folder.string()), std::string::npos) << messages.texts[0];
    EXPECT_NE(messages.texts[0].find("Permission denied"), std::string::npos) << messages.texts[0];
    EXPECT_TRUE(main->Visible());
    EXPECT_EQ(main->PushButton1->Caption(), "Record");
    EXPECT_TRUE(FilesIn(folder).empty());
}

// The region window covered the desktop until the start: the first frame shows what is under it
// once repainted, not the region window's dimmed picture nor the bare background.
TEST_F(RecordingFailures, TheFirstFrameShowsTheRepaintedDesktop) {
    auto pattern = regiontest::ShowPattern(0, 0, 600, 400);
    auto region = screenWin::Instance();
    main->FPS = 30;
    main->isFitDimensions = false;
    main->EditField2->SetText("320");
    main->EditField3->SetText("240");
    auto folder = testapp::TempDir();
    Quorvane_Module::SaveFolder = platform::FolderItem::FromPath(folder);
    region->cursorVis = false;
    region->donthide = true;
    main->isRecording = true;
    ASSERT_TRUE(regiontest::OpenRegion(*region, 97, 97, 326, 246));
    const int windowsBefore = MovieWindows();
    region->accept(); // as Return does: the region window goes and the recording starts
    Pump(500);
    main->PushButton1->Push();
    ASSERT_TRUE(WaitFor([&] { return MovieWindows() > windowsBefore; }, 4000));
    auto files = FilesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    const std::string rgb = testsupport::CommandOutput("ffmpeg -v error -i '" + files[0].string() +
                                                       "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    ASSERT_EQ(rgb.size(), 320u * 240u * 3u);
    int off = 0;
    for (int y = 10; y < 240; y += 45) {
        for (int x = 10; x < 320; x += 60) {
            const std::size_t at = (static_cast<std::size_t>(y) * 320 + x) * 3;
            const platform::Color seen =
                platform::RGB(static_cast<std::uint8_t>(rgb[at]), static_cast<std::uint8_t>(rgb[at + 1]),
                              static_cast<std::uint8_t>(rgb[at + 2]));
            if (!regiontest::Near(seen, regiontest::PatternColor(100 + x, 100 + y), 24)) {
                ++off;
            }
        }
    }
    EXPECT_EQ(off, 0) << "the first frame is not the repainted desktop";
}
