// File > Export... of a movie window with the real program: the edited movie rendered again at the
// capture rate, its sound copied, and converted by the exporter into each of its formats, which
// ffprobe reads with the rendered frame count and duration; a conversion stopped by its progress event
// leaves no file behind; the grabber's one picture per movie.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>
#include <vector>

#include "MoviesTestSupport.h"
#include "TestApp.h"
#include "app/App.h"
#include "app/QT_API.h"
#include "movies/MovieExtensions.h"
#include "movies/MovieW.h"
#include "movies/MyQTMovieExporterMBS.h"
#include "movies/ProgressWin.h"
#include "movies/QTProgressWin.h"
#include "platform/Framework.h"
#include "recording/Main.h"
#include "tests/support/CommandOutput.h"

using namespace platform;
using moviestest::MakeMovie;
using moviestest::MovieWindows;
using moviestest::ProbeMovie;
using moviestest::WaitFor;
namespace fs = std::filesystem;

namespace {

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// This process's temporary files.
std::set<std::string> OurTemporaries() {
    const std::string prefix = "tillowen-" + std::to_string(::getpid()) + "-";
    std::set<std::string> names;
    for (const auto& name : Names(GetTemporaryFolderItem()->Path().parent_path())) {
        if (name.rfind(prefix, 0) == 0) {
            names.insert(name);
        }
    }
    return names;
}

// The codec of each stream of the file, comma-separated.
std::string Streams(const fs::path& file) {
    std::string out = testsupport::CommandOutput(
        "ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + file.string() + "' 2>/dev/null");
    std::string joined;
    for (char ch : out) {
        joined += ch == '\n' ? ',' : ch;
    }
    while (!joined.empty() && joined.back() == ',') {
        joined.pop_back();
    }
    return joined;
}

} // namespace

class ExportTest : public moviestest::MovieWindowsTest {
protected:
    void SetUp() override {
        testapp::StartProgram();
        dir = testapp::TempDir() / "export";
        fs::create_directories(dir);
    }
    // Opens a new 160 x 120 movie of that name and length, made in the export folder.
    std::shared_ptr<MovieW> OpenNew(const std::string& name, double seconds) {
        return Open(MakeMovie(dir / name, 160, 120, seconds));
    }

    fs::path dir;
};

TEST_F(ExportTest, WritesEachFormatWithTheRenderedFrames) {
    // 2 s at 15 frames a second: N = 30, so 31 frames of 1/15 s; the sound lasts 2 s.
    const fs::path movie = MakeMovie(dir / "Clip 2.final.mov", 160, 120, 2);
    auto w = Open(movie);
    ASSERT_TRUE(w);

    struct Case {
        const char* settings;
        const char* streams; // codecs as ffprobe names them, in stream order
        int frames;          // -1: no pictures
        double duration;
    };
    const Case cases[] = {
        {"format=mov", "mjpeg,pcm_s16le", 31, 31.0 / 15},
        {"format=mp4", "h264,aac", 31, 31.0 / 15},
        {"format=matroska", "mjpeg,pcm_s16le", 31, 31.0 / 15},
        {"format=webm", "vp8,vorbis", 31, 31.0 / 15},
        {"format=gif", "gif", 31, 31.0 / 15},
        {"format=wav", "pcm_s16le", -1, 2.0},
        {"format=avi", "mjpeg,pcm_s16le", 31, 31.0 / 15},
    };
    const fs::path out = dir / "Clip 2.final"; // the movie's name without its last extension
    const auto temporary = OurTemporaries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        fs::remove_all(out);
        std::string chosen;
        // While the exporter writes, the folder holds the movie and the one temporary file that
        // becomes the export; the rendering's two movies are in the temporary folder.
        std::set<std::string> beside;
        std::set<std::string> rendering;
        EXPECT_TRUE(w->ExportRendered("mjpa", 15, 0, [&](MyQTMovieExporterMBS& e) {
            e.SetSettings(c.settings);
            chosen = e.Settings();
            e.ProgressUpdatePercent = [&](double) {
                for (const auto& name : Names(dir)) {
                    beside.insert(name);
                }
                for (const auto& name : OurTemporaries()) {
                    if (!temporary.count(name)) {
                        rendering.insert(name);
                    }
                }
                return false;
            };
        }));
        EXPECT_EQ(chosen, c.settings);
        ASSERT_EQ(beside.size(), 2u) << ::testing::PrintToString(beside);
        EXPECT_EQ(beside.begin()->rfind(".Clip 2.final.", 0), 0u) << *beside.begin();
        EXPECT_EQ(*beside.rbegin(), "Clip 2.final.mov");
        EXPECT_EQ(rendering.size(), 2u);
        EXPECT_EQ(Streams(out), c.streams);
        const auto probe = ProbeMovie(out);
        if (c.frames >= 0) {
            EXPECT_EQ(probe.frames, c.frames);
        }
        EXPECT_NEAR(probe.duration, c.duration, 0.1);
        if (std::string(c.settings) == "format=avi") {
            // AVI declares its picture rate and count in its header: the rendered ones.
            EXPECT_EQ(testsupport::CommandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                                 "stream=r_frame_rate,nb_frames -of csv=p=0 '" +
                                                 out.string() + "'"),
                      "15/1,31\n");
        }
    }

    // The picture sequence is a folder of one PNG per frame.
    fs::remove_all(out);
    EXPECT_TRUE(
        w->ExportRendered("mjpa", 15, 0, [&](MyQTMovieExporterMBS& e) { e.SetSettings("format=png"); }));
    ASSERT_TRUE(fs::is_directory(out));
    EXPECT_EQ(Names(out).size(), 31u);
    EXPECT_EQ(*Names(out).begin(), "Clip 2.final_00001.png");
    EXPECT_EQ(Streams(out / "Clip 2.final_00031.png"), "png");

    // The window's movie is untouched and no temporary file stays beside it.
    EXPECT_NEAR(w->tmovie->Duration(), 2.0, 0.05);
    EXPECT_FALSE(w->changed);
    EXPECT_EQ(Names(dir), (std::set<std::string>{"Clip 2.final", "Clip 2.final.mov"}));
    EXPECT_TRUE(MovieExtensions::theFrames.empty());
    EXPECT_TRUE(MovieExtensions::theFrameIdx.empty());
}

TEST_F(ExportTest, MpegFourKeepsBlackAndWhite) {
    // Motion JPEG's full range of levels, through the encoder as decoded (even sizes) or scaled
    // (odd sizes, cut to even): black and white stay so in players.
    for (const auto& [width, height] : {std::pair{160, 120}, std::pair{161, 121}}) {
        SCOPED_TRACE(width);
        const std::string name = "levels" + std::to_string(width);
        auto w = Open(MakeMovie(dir / (name + ".mov"), width, height, 1));
        ASSERT_TRUE(w);
        EXPECT_TRUE(
            w->ExportRendered("mjpa", 10, 0, [](MyQTMovieExporterMBS& e) { e.SetSettings("format=mp4"); }));
        const std::string grey = testsupport::CommandOutput("ffmpeg -v error -i '" + (dir / name).string() +
                                                            "' -frames:v 1 -vf format=gray -f rawvideo -");
        ASSERT_EQ(grey.size(), static_cast<std::size_t>((width & ~1) * (height & ~1)));
        const auto [darkest, lightest] = std::minmax_element(grey.begin(), grey.end(), [](char a, char b) {
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
        });
        EXPECT_LE(static_cast<unsigned char>(*darkest), 8);
        EXPECT_GE(static_cast<unsigned char>(*lightest), 247);
        w->Close();
    }
}

TEST_F(ExportTest, NeedsRoomForItsOwnFileOnly) {
    // The rendered movie, at the highest quality, is larger than the disk the export goes to; its
    // MPEG-4 is not.
    moviestest::SmallDisk disk(dir / "disk", 2);
    if (!disk.Mounted()) {
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    }
    auto w = Open(MakeMovie(dir / "long.mov", 480, 360, 6));
    ASSERT_TRUE(w);
    const auto temporary = OurTemporaries();
    std::uintmax_t rendered = 0;
    const fs::path answer = disk.Folder() / "long.mp4";
    moviestest::FormatPicker format("MPEG-4 (H.264, AAC)");
    moviestest::DialogAnswerer files(answer);
    std::string reason;
    EXPECT_TRUE(w->ExportRendered(
        "mjpa", 30, QTMovieExporterMBS::kShowUserSettingsDialog,
        [&](MyQTMovieExporterMBS& e) {
            e.ProgressUpdatePercent = [&](double) {
                for (const auto& name : OurTemporaries()) {
                    if (!temporary.count(name)) {
                        std::error_code ec;
                        const auto size =
                            fs::file_size(GetTemporaryFolderItem()->Path().parent_path() / name, ec);
                        rendered = std::max<std::uintmax_t>(rendered, ec ? 0 : size);
                    }
                }
                return false;
            };
        },
        &reason))
        << reason;
    EXPECT_GT(rendered, 2u << 20);
    EXPECT_EQ(Streams(answer), "h264,aac");
    EXPECT_EQ(ProbeMovie(answer).frames, 6 * 30 + 1);
    EXPECT_EQ(disk.Names(), std::vector<std::string>{"long.mp4"});
}

TEST_F(ExportTest, CopiesEverySoundTrackWithItsOffset) {
    auto w = OpenNew("two.mov", 2);
    ASSERT_TRUE(w);
    // A second sound track: the first second of the sound, starting half a second in.
    EditableMovie& m = *w->tmovie;
    std::int32_t sound = 0;
    for (int k = 1; k <= m.TrackCount(); ++k) {
        if (GetTrackIndexMBS(m, k)->MediaType() == "soun") {
            sound = GetTrackIndexMBS(m, k)->TrackHandle();
        }
    }
    ASSERT_NE(sound, 0);
    const std::int32_t late = QT_API::AddEmptyTrackToMovie(sound, m.Handle(), 0, "alis");
    ASSERT_NE(late, 0);
    QT_API::CopyTrackSettings(sound, late);
    QT_API::InsertTrackSegment(sound, late, 0, m.TimeScale(), 0);
    QT_API::setTrackOffset(late, m.TimeScale() / 2);

    const fs::path out = dir / "two";
    EXPECT_TRUE(
        w->ExportRendered("mjpa", 10, 0, [](MyQTMovieExporterMBS& e) { e.SetSettings("format=mov"); }));
    EXPECT_EQ(Streams(out), "mjpeg,pcm_s16le,pcm_s16le");
    const std::string starts = testsupport::CommandOutput(
        "ffprobe -v error -select_streams a -show_entries stream=start_time,duration -of csv=p=0 '" +
        out.string() + "'");
    double start1 = -1, duration1 = -1, start2 = -1, duration2 = -1;
    ASSERT_EQ(std::sscanf(starts.c_str(), "%lf,%lf %lf,%lf", &start1, &duration1, &start2, &duration2), 4)
        << starts;
    EXPECT_NEAR(start1, 0.0, 0.02);
    EXPECT_NEAR(duration1, 2.0, 0.05);
    EXPECT_NEAR(start2 + duration2, 1.5, 0.05); // 1 s of sound from 0.5 s on: the offset is kept
}

TEST_F(ExportTest, QuickTimeKeepsTheSoundAsItIs) {
    // 5.1 at 96 kHz in 24 bits: every channel, the rate and every bit of every sample.
    const fs::path movie = dir / "surround.mov";
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i "
                           "'aevalsrc=0.9*sin(440*2*PI*t)|0.8*sin(550*2*PI*t)|0.7*sin(660*2*PI*t)|"
                           "0.6*sin(60*2*PI*t)|0.5*sin(770*2*PI*t)|0.4*sin(880*2*PI*t):s=96000:c=5.1' -t 1 "
                           "-c:v mjpeg -c:a pcm_s24le '" +
                           movie.string() + "'")
                              .c_str()),
              0);
    auto w = Open(movie);
    ASSERT_TRUE(w);
    EXPECT_TRUE(
        w->ExportRendered("mjpa", 10, 0, [](MyQTMovieExporterMBS& e) { e.SetSettings("format=mov"); }));
    const fs::path out = dir / "surround";
    EXPECT_EQ(testsupport::CommandOutput(
                  "ffprobe -v error -select_streams a -show_entries "
                  "stream=codec_name,sample_rate,channels,channel_layout,bits_per_raw_sample -of csv=p=0 '" +
                  out.string() + "'"),
              "pcm_s24le,96000,6,5.1,24\n");
    const auto samples = [](const fs::path& file) {
        return testsupport::CommandOutput("ffmpeg -v error -i '" + file.string() +
                                          "' -map 0:a -c:a pcm_s32le -f s32le -");
    };
    const std::string before = samples(movie);
    EXPECT_EQ(before.size(), 96000u * 6 * 4);
    EXPECT_TRUE(samples(out) == before);
}

TEST_F(ExportTest, MenuCommandAsksForTheFormatAndTheFile) {
    const fs::path movie = MakeMovie(dir / "menu.mov", 160, 120, 1);
    auto w = Open(movie);
    ASSERT_TRUE(w);
    const fs::path answer = dir / "chosen.mp4";
    moviestest::DialogAnswerer files(answer);
    // The format dialog gets MPEG-4.
    QTimer formats;
    bool asked = false;
    QObject::connect(&formats, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            d->setTextValue("MPEG-4 (H.264, AAC)");
            d->accept();
        }
    });
    formats.start(20);

    EXPECT_TRUE(w->RunMenuHandler("FileExport"));
    EXPECT_TRUE(asked);
    ASSERT_EQ(files.Offered().size(), 1u);
    EXPECT_EQ(files.Offered()[0], "menu.mp4"); // the movie's name with the format's extension
    EXPECT_EQ(Streams(answer), "h264,aac");
    const double fps = Main::Instance()->FPS;
    EXPECT_EQ(ProbeMovie(answer).frames, static_cast<int>(1.0 * fps) + 1);

    // The next export offers the format chosen last.
    std::string offered;
    w->ExportRendered("mjpa", 5, 0, [&](MyQTMovieExporterMBS& e) {
        offered = e.Settings();
        e.ProgressUpdatePercent = [](double) { return true; };
    });
    EXPECT_EQ(offered, "format=mp4");
}

TEST_F(ExportTest, MoviesWithoutTimeOrPicturesStillExport) {
    // An emptied movie is rendered as one frame at time 0, of the movie's size; a movie of sound
    // alone keeps its sound.
    const fs::path emptied = MakeMovie(dir / "emptied.mov", 160, 120, 1);
    const fs::path tone = moviestest::MakeSound(dir / "tone.wav", 2);
    ASSERT_FALSE(tone.empty());
    struct Case {
        fs::path file;
        bool empty; // Select All, Clear first
        const char* settings;
        fs::path out;
        const char* streams;
        int frames;
    } cases[] = {
        {emptied, true, "format=mov", dir / "emptied", "mjpeg", 1},
        {tone, false, "format=mov", dir / "tone", "pcm_s16le", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        auto w = Open(c.file);
        ASSERT_TRUE(w);
        if (c.empty) {
            w->RunMenuHandler("EditSelectAll");
            w->RunMenuHandler("EditClear");
            ASSERT_EQ(w->tmovie->Duration(), 0);
        }
        std::string reason;
        EXPECT_TRUE(w->ExportRendered(
            "mjpa", 15, 0, [&](MyQTMovieExporterMBS& e) { e.SetSettings(c.settings); }, &reason))
            << reason;
        EXPECT_EQ(Streams(c.out), c.streams);
        if (c.frames >= 0) {
            EXPECT_EQ(ProbeMovie(c.out).frames, c.frames);
            EXPECT_EQ(testsupport::CommandOutput("ffprobe -v error -show_entries stream=width,height -of "
                                                 "csv=p=0 '" +
                                                 c.out.string() + "'"),
                      "160,120\n");
        } else {
            EXPECT_NEAR(ProbeMovie(c.out).duration, 2.0, 0.05);
        }
        w->Close();
    }
}

// A capture rate that is no rate to render at (a frame on every pass, none, or infinite): the
// export renders at the movie's own 10 pictures a second, whatever the format.
TEST_F(ExportTest, EveryCaptureRateExports) {
    auto w = OpenNew("rates.mov", 1);
    ASSERT_TRUE(w);
    Main::Instance()->Compression = "mjpa";
    for (const double rate : {-1.0, -0.0, 0.0, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(rate);
        Main::Instance()->FPS = rate;
        for (const auto& [format, file] :
             {std::pair<std::string, std::string>{"MPEG-4 (H.264, AAC)", "rates.mp4"},
              {"WAV Sound", "rates.wav"}}) {
            SCOPED_TRACE(format);
            fs::remove(dir / file);
            moviestest::FormatPicker picker(format);
            moviestest::DialogAnswerer files(dir / file);
            EXPECT_TRUE(w->RunMenuHandler("FileExport"));
            EXPECT_TRUE(files.Messages().empty()) << files.Messages().front();
            EXPECT_NEAR(ProbeMovie(dir / file).duration, 1.0, 0.12);
        }
        EXPECT_EQ(Streams(dir / "rates.mp4"), "h264,aac");
        EXPECT_EQ(ProbeMovie(dir / "rates.mp4").frames, 11);
        EXPECT_EQ(testsupport::CommandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                             "stream=avg_frame_rate -of csv=p=0 '" +
                                             (dir / "rates.mp4").string() + "'"),
                  "10/1\n");
        EXPECT_EQ(Streams(dir / "rates.wav"), "pcm_s16le");
    }
}

// The name chosen in the save dialog ends in the format's extension, whatever the user typed: the
// extension of another kind of file gives way to it, a lone final dot is completed, any other name
// gets it added; the dialog asks about replacing the file so named.
TEST_F(ExportTest, TypedNameGetsTheFormatsExtension) {
    auto w = OpenNew("named.mov", 1);
    ASSERT_TRUE(w);
    Main::Instance()->Compression = "mjpa";
    struct Case {
        const char* format;
        const char* typed;
        const char* written;
        const char* container; // as ffprobe names it
        const char* streams;   // of the file, or of the picture sequence's first picture
        std::vector<std::string> questions;
    } cases[] = {
        {"MPEG-4 (H.264, AAC)", "typed", "typed.mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264,aac", {}},
        {"MPEG-4 (H.264, AAC)", "kept.MP4", "kept.MP4", "mov,mp4,m4a,3gp,3g2,mj2", "h264,aac", {}},
        {"MPEG-4 (H.264, AAC)", "dot.", "dot.mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264,aac", {}},
        {"AVI", "avi.mp4", "avi.avi", "avi", "mjpeg,pcm_s16le", {}},
        {"Matroska", "mkv.mp4", "mkv.mkv", "matroska,webm", "mjpeg,pcm_s16le", {}},
        {"WebM (VP8, Vorbis)", "webm.mp4", "webm.webm", "matroska,webm", "vp8,vorbis", {}},
        {"Animated GIF", "gif.mp4", "gif.gif", "gif", "gif", {}},
        {"WAV Sound", "wav.MOV", "wav.wav", "wav", "pcm_s16le", {}},
        {"AVI", "take.1", "take.1.avi", "avi", "mjpeg,pcm_s16le", {}},
        // The dialog asks about the file the export replaces, not the one typed.
        {"AVI",
         "avi.mkv",
         "avi.avi",
         "avi",
         "mjpeg,pcm_s16le",
         {"avi.avi already exists.\nDo you want to replace it?"}},
        // A picture sequence is a folder without an extension, the pictures numbered after it
        // inside.
        {"PNG Image Sequence", "e6-png.png", "e6-png/e6-png_00001.png", "png_pipe", "png", {}},
        {"PNG Image Sequence", "seq.mp4", "seq/seq_00001.png", "png_pipe", "png", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + ", typed " + c.typed);
        moviestest::FormatPicker format(c.format);
        moviestest::DialogAnswerer files(dir / c.typed);
        EXPECT_TRUE(w->RunMenuHandler("FileExport"));
        EXPECT_EQ(files.Messages(), c.questions);
        EXPECT_EQ(testsupport::CommandOutput(
                      "ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 '" +
                      (dir / c.written).string() + "'"),
                  std::string(c.container) + "\n");
        EXPECT_EQ(Streams(dir / c.written), c.streams);
    }
    EXPECT_EQ(Names(dir),
              (std::set<std::string>{"named.mov", "typed.mp4", "kept.MP4", "dot.mp4", "avi.avi", "mkv.mkv",
                                     "webm.webm", "gif.gif", "wav.wav", "take.1.avi", "e6-png", "seq"}));
    const auto pictures = Names(dir / "e6-png");
    EXPECT_EQ(*pictures.rbegin(), "e6-png_" + std::string(5 - std::to_string(pictures.size()).size(), '0') +
                                      std::to_string(pictures.size()) + ".png");
}

// A picture sequence exported again: the name offered is free each time; the folder of an earlier
// export chosen again (by its name, or with ".png") is replaced once the user agrees; any other
// folder, and a file, are refused with the reason and left as they were.
TEST_F(ExportTest, PictureSequenceExportedAgain) {
    auto w = OpenNew("pics.mov", 1);
    ASSERT_TRUE(w);
    Main::Instance()->Compression = "mjpa";
    Main::Instance()->FPS = 10; // 1 s: 11 pictures
    // Exported as a picture sequence through the menu, the file dialog answered by `files`.
    const auto exportPictures = [&](const moviestest::DialogAnswerer&) {
        moviestest::FormatPicker format("PNG Image Sequence");
        EXPECT_TRUE(w->RunMenuHandler("FileExport"));
    };
    for (const std::string offered : {"pics", "pics 02"}) {
        moviestest::DialogAnswerer files(moviestest::DialogAnswerer::kOffered);
        exportPictures(files);
        EXPECT_EQ(files.Offered(), std::vector<std::string>{offered});
        EXPECT_TRUE(files.Messages().empty()) << files.Messages().front();
        EXPECT_EQ(Names(dir / offered).size(), 11u);
        EXPECT_EQ(Streams(dir / offered / (offered + "_00011.png")), "png");
    }
    for (const std::string typed : {"pics", "pics.png"}) {
        SCOPED_TRACE(typed);
        testapp::WriteFile(dir / "pics" / "pics_00099.png", "an earlier, longer export");
        moviestest::DialogAnswerer files(dir / typed);
        exportPictures(files);
        ASSERT_EQ(files.Messages().size(), 1u);
        EXPECT_NE(files.Messages()[0].find("replace"), std::string::npos) << files.Messages()[0];
        EXPECT_EQ(Names(dir / "pics").size(), 11u);
        EXPECT_FALSE(fs::exists(dir / "pics" / "pics_00099.png"));
    }
    fs::create_directory(dir / "notes");
    testapp::WriteFile(dir / "notes" / "notes_00001.png.txt", "mine");
    testapp::WriteFile(dir / "plain", "a file");
    for (const char* other : {"notes", "plain"}) {
        SCOPED_TRACE(other);
        moviestest::DialogAnswerer files({dir / other, dir / "fresh"});
        exportPictures(files);
        ASSERT_EQ(files.Messages().size(), 1u);
        EXPECT_NE(files.Messages()[0].find(std::string("\u201c") + other + "\u201d"), std::string::npos)
            << files.Messages()[0];
        EXPECT_EQ(Names(dir / "fresh").size(), 11u);
        fs::remove_all(dir / "fresh");
    }
    EXPECT_EQ(Names(dir / "notes"), std::set<std::string>{"notes_00001.png.txt"});
    EXPECT_EQ(testapp::ReadFile(dir / "plain"), "a file");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"pics.mov", "pics", "pics 02", "notes", "plain"}));
}

namespace {

// Gives the keys meant for `widget` to `elsewhere` instead: the name field of a dialog that the
// window manager has not yet handed the keyboard back to.
class KeysElsewhere : public QObject {
public:
    KeysElsewhere(QWidget& widget, QWidget& elsewhere) : QObject(&widget), elsewhere_(&elsewhere) {
        widget.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && elsewhere_) {
            elsewhere_->setFocus();
        }
        return false;
    }

private:
    QPointer<QWidget> elsewhere_;
};

} // namespace

// A name answered after a refusal is the one the dialog takes, also where the row of the name
// refused stays picked and the name field lacks the keyboard as the answer is typed: the dialog
// took that row over the name typed and refused it again, without end.
TEST_F(ExportTest, NameAnsweredAfterARefusalWinsOverTheRowRefused) {
    auto w = OpenNew("rows.mov", 1);
    ASSERT_TRUE(w);
    Main::Instance()->Compression = "mjpa";
    Main::Instance()->FPS = 10; // 1 s: 11 pictures
    fs::create_directory(dir / "notes");
    testapp::WriteFile(dir / "notes" / "notes.txt", "mine");
    // As the refusal shows, the folder's row is picked and the name field loses the keyboard.
    int messages = 0;
    QTimer rows;
    QObject::connect(&rows, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal);
            box && box->property("tillowenTestSeen").isNull()) {
            box->setProperty("tillowenTestSeen", true);
            if (++messages > 1) {
                return;
            }
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(top);
                auto* list = dialog ? dialog->findChild<QListView*>("listView") : nullptr;
                auto* details = dialog ? dialog->findChild<QTreeView*>("treeView") : nullptr;
                auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
                auto* model = dialog ? dialog->findChild<QFileSystemModel*>() : nullptr;
                if (list && details && name && model && dialog->isVisible()) {
                    // The two views of the folder share their picked rows.
                    const QModelIndex row = model->index(QString::fromStdString((dir / "notes").string()));
                    list->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
                    new KeysElsewhere(*name, details->isVisible() ? static_cast<QWidget&>(*details) : *list);
                }
            }
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && messages >= 3) {
            dialog->reject(); // refused again and again: the export ends
        }
    });
    rows.start(10);
    moviestest::FormatPicker format("PNG Image Sequence");
    moviestest::DialogAnswerer files({dir / "notes", dir / "fresh"});
    EXPECT_TRUE(w->RunMenuHandler("FileExport"));
    EXPECT_EQ(files.Messages().size(), 1u);
    EXPECT_EQ(Names(dir / "notes"), std::set<std::string>{"notes.txt"});
    ASSERT_TRUE(fs::is_directory(dir / "fresh"));
    EXPECT_EQ(Names(dir / "fresh").size(), 11u);
}

TEST_F(ExportTest, NeverReplacesTheMovieItComesFrom) {
    // Exported as a QuickTime movie, the movie's own name is taken: a copy's name is offered, and
    // choosing the movie's file all the same is refused with the reason and asked again.
    const fs::path movie = MakeMovie(dir / "own.mov", 160, 120, 1);
    auto w = Open(movie);
    ASSERT_TRUE(w);
    const auto before = fs::last_write_time(movie);
    moviestest::FormatPicker format("QuickTime Movie");
    moviestest::DialogAnswerer files({movie, dir / "other.mov"});
    EXPECT_TRUE(w->RunMenuHandler("FileExport"));
    EXPECT_EQ(files.Offered(), (std::vector<std::string>{"own copy.mov", "own.mov"}));
    ASSERT_EQ(files.Messages().size(), 1u);
    EXPECT_NE(files.Messages()[0].find("\u201cown.mov\u201d is the movie being exported"), std::string::npos)
        << files.Messages()[0];
    EXPECT_EQ(fs::last_write_time(movie), before);
    EXPECT_NEAR(ProbeMovie(movie).duration, 1.0, 0.05);
    EXPECT_EQ(Streams(dir / "other.mov"), "mjpeg,pcm_s16le");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"own.mov", "other.mov"}));
}

TEST_F(ExportTest, QuitWhileWritingStopsTheExportAndLeavesNoFile) {
    // WebM is slow to write: the quit comes at the writing's first progress event and must not
    // wait for the rest of it.
    auto w = OpenNew("quit.mov", 4);
    ASSERT_TRUE(w);
    double reached = 0;
    bool quitAsked = false;
    QTimer quit;
    QObject::connect(&quit, &QTimer::timeout, [&] {
        for (int i = 0; i < WindowCount() && !quitAsked; ++i) {
            if (std::dynamic_pointer_cast<QTProgressWin>(WindowAt(i))) {
                quitAsked = true;
                App()._FileQuit_Action();
            }
        }
    });
    quit.start(10);
    const bool written = w->ExportRendered("mjpa", 30, 0, [&](MyQTMovieExporterMBS& e) {
        e.SetSettings("format=webm");
        e.ProgressUpdatePercent = [&, report = e.ProgressUpdatePercent](double p) {
            reached = p;
            return report(p);
        };
    });
    quit.stop();
    ASSERT_TRUE(quitAsked);
    EXPECT_FALSE(written);
    EXPECT_LT(reached, 0.5) << "the export went on after the quit";
    EXPECT_EQ(Names(dir), (std::set<std::string>{"quit.mov"}));
    // Then the program quits.
    QEventLoop mainLoop;
    QTimer::singleShot(10000, [&] { mainLoop.exit(99); });
    EXPECT_EQ(mainLoop.exec(), 0);
    EXPECT_EQ(WindowCount(), 0);
}

TEST_F(ExportTest, CancelWhileRenderingStopsBeforeTheExporter) {
    auto w = OpenNew("cancel.mov", 2);
    ASSERT_TRUE(w);
    const auto temporary = OurTemporaries();
    // Cancel is pressed at the first chance the rendering gives to events.
    std::shared_ptr<ProgressWin> progress;
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < WindowCount(); ++i) {
            if (auto p = std::dynamic_pointer_cast<ProgressWin>(WindowAt(i))) {
                progress = p;
            }
        }
        ASSERT_TRUE(progress);
        EXPECT_EQ(progress->StaticText1->Text(), "Rendering Movie");
        EXPECT_EQ(progress->ProgressBar1->Maximum(), 100);
        EXPECT_FALSE(progress->StaticText2->Text().empty()); // the first estimate
        progress->PushButton1->Action();
    });
    bool exporterMade = false;
    EXPECT_FALSE(w->ExportRendered("mjpa", 15, 0, [&](MyQTMovieExporterMBS&) { exporterMade = true; }));
    EXPECT_FALSE(exporterMade);
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->cancelled);
    EXPECT_TRUE(progress->IsClosed());
    EXPECT_EQ(Names(dir), (std::set<std::string>{"cancel.mov"}));
    EXPECT_EQ(OurTemporaries(), temporary);
    EXPECT_TRUE(MovieExtensions::theFrames.empty());
}

TEST_F(ExportTest, EscapeHeldDownStopsTheRendering) {
    auto w = OpenNew("escape.mov", 1);
    ASSERT_TRUE(w);
    w->Show();
    ASSERT_TRUE(moviestest::Xdo("windowactivate --sync " + std::to_string(w->Handle())));
    ASSERT_TRUE(WaitFor([] { return TheApplication()->FrontmostMBS(); }));
    ASSERT_TRUE(moviestest::Xdo("keydown Escape"));
    bool exporterMade = false;
    const bool written =
        w->ExportRendered("mjpa", 15, 0, [&](MyQTMovieExporterMBS&) { exporterMade = true; });
    ASSERT_TRUE(moviestest::Xdo("keyup Escape"));
    EXPECT_FALSE(written);
    EXPECT_FALSE(exporterMade);
    EXPECT_EQ(Names(dir), (std::set<std::string>{"escape.mov"}));
}

TEST_F(ExportTest, StoppedConversionLeavesNoFile) {
    auto w = OpenNew("stop.mov", 1);
    ASSERT_TRUE(w);
    int events = 0;
    EXPECT_FALSE(w->ExportRendered("mjpa", 10, 0, [&](MyQTMovieExporterMBS& e) {
        e.SetSettings("format=mp4");
        e.ProgressUpdatePercent = [&](double) { return ++events > 2; };
    }));
    EXPECT_GT(events, 2);
    EXPECT_EQ(Names(dir), (std::set<std::string>{"stop.mov"}));
}

TEST_F(ExportTest, ExporterProgressWindowStaysHiddenForShortConversions) {
    MyQTMovieExporterMBS e("Export", "Exporting Movie");
    EXPECT_FALSE(e.Event_ProgressUpdatePercent(0.5)); // no window yet: nothing happens
    EXPECT_FALSE(e.progressWindow);
    e.Event_ProgressOpen();
    ASSERT_TRUE(e.progressWindow);
    EXPECT_EQ(e.progressWindow->Title(), "Export");
    EXPECT_EQ(e.progressWindow->StaticText1->Text(), "Exporting Movie");
    EXPECT_EQ(e.progressWindow->StaticText2->Text(), "Calculating Time");
    EXPECT_FALSE(e.Event_ProgressUpdatePercent(0.25));
    EXPECT_FALSE(e.progressWindow->Visible());
    EXPECT_EQ(e.progressWindow->ProgressBar1->Value(), 250);
    EXPECT_EQ(e.progressWindow->StaticText2->Text(), "About 0 s");
    e.progressWindow->PushButton1->Action(); // Cancel
    EXPECT_TRUE(e.Event_ProgressUpdatePercent(0.3));
    e.Event_ProgressClose();
    EXPECT_TRUE(e.progressWindow->IsClosed());
}

TEST_F(ExportTest, GrabberKeepsOnePicturePerMovie) {
    const fs::path movie = MakeMovie(dir / "grab.mov", 160, 120, 1);
    auto m = EditableMovie::OpenEditableMovie(*FolderItem::FromPath(movie));
    ASSERT_TRUE(m);
    const auto pixels = [](const Picture& p) {
        return std::vector<std::uint8_t>(p.Bits(), p.Bits() + static_cast<std::ptrdiff_t>(p.BytesPerLine()) *
                                                                  p.Height());
    };
    MovieExtensions::InitGetMoviePicture();
    const auto first = MovieExtensions::GetMoviePicture2(*m, 0, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width(), 160);
    EXPECT_EQ(first->Height(), 120);
    const auto early = pixels(*first);
    const auto second = MovieExtensions::GetMoviePicture2(*m, m->TimeScale() / 2, false);
    EXPECT_EQ(first, second);          // the same picture object...
    EXPECT_NE(pixels(*second), early); // ...showing the later frame
    EXPECT_EQ(MovieExtensions::theFrames.size(), 1u);
    MovieExtensions::InitGetMoviePicture();
    EXPECT_TRUE(MovieExtensions::theFrames.empty());
    EXPECT_TRUE(MovieExtensions::theFrameIdx.empty());
}
