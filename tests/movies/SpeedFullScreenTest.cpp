// The movie window's Change Segment Speed and Full Screen on the test session's display: the
// speed dialog answered with the real keyboard, the retimed movie saved and read back with
// ffprobe, Cancel and Undo; the full-screen window's place, pointer and the ways it ends.
// Movies come from the ffmpeg command line (10 pictures a second, a 440 Hz tone).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <sstream>

#include "MoviesTestSupport.h"
#include "TestApp.h"
#include "app/App.h"
#include "movies/MovieW.h"
#include "movies/moviefull.h"
#include "movies/speedWin.h"
#include "platform/PluginKit.h"
#include "tests/support/CommandOutput.h"

using namespace platform;
using moviestest::MakeMovie;
using moviestest::MovieWindows;
using moviestest::WaitFor;
using moviestest::Xdo;
namespace fs = std::filesystem;

namespace {

template <class T> std::shared_ptr<T> OpenWindowOf() {
    for (int i = 0; i < WindowCount(); ++i) {
        if (auto w = std::dynamic_pointer_cast<T>(WindowAt(i))) {
            return w;
        }
    }
    return nullptr;
}

bool IsFront(const Window& w) {
    QWidget* active = QApplication::activeWindow();
    return active && w.Visible() && static_cast<std::uint64_t>(active->winId()) == w.Handle();
}

bool Activate(const Window& w) {
    return Xdo("windowactivate --sync " + std::to_string(w.Handle())) && WaitFor([&] { return IsFront(w); });
}

bool PointerHidden() {
    const QCursor* c = QApplication::overrideCursor();
    return c && c->shape() == Qt::BlankCursor;
}

// Runs `command` on the window; `user` acts while the modal window it opens is up and ends it.
// A guard ends a window left open, so a failed step cannot hang the test.
void WhileModal(const std::function<void()>& command, const std::function<void()>& user,
                const std::function<void()>& guard) {
    Timer act, watchdog;
    act.SetPeriod(300);
    act.Action = user;
    act.SetMode(1);
    watchdog.SetPeriod(20000);
    watchdog.Action = [&] {
        ADD_FAILURE() << "the modal window was not ended";
        guard();
    };
    watchdog.SetMode(1);
    command();
}

// The durations of a movie file's video and sound streams, by ffprobe.
struct StreamDurations {
    double video = -1, sound = -1;
    int frames = -1;
};
StreamDurations Probe(const fs::path& file) {
    StreamDurations d;
    std::istringstream out(testsupport::CommandOutput(
        "ffprobe -v error -count_frames -show_entries stream=codec_type,duration,nb_read_frames -of "
        "csv=p=0 '" +
        file.string() + "' 2>/dev/null"));
    // Lines like "video,4.000000,100" and "audio,4.000000," (the fields in ffprobe's order).
    std::string line;
    while (std::getline(out, line)) {
        std::istringstream fields(line);
        std::string type, duration, frames;
        std::getline(fields, type, ',');
        std::getline(fields, duration, ',');
        std::getline(fields, frames, ',');
        if (type == "video") {
            d.video = std::atof(duration.c_str());
            d.frames = std::atoi(frames.c_str());
        } else if (type == "audio") {
            d.sound = std::atof(duration.c_str());
        }
    }
    return d;
}

class SpeedFullScreenTest : public moviestest::MovieWindowsTest {
protected:
    void SetUp() override {
        testapp::StartProgram();
        dir = testapp::TempDir();
    }

    // Change Segment Speed with the dialog answered by `user`.
    void ChangeSpeed(MovieW& w, const std::function<void(speedWin&)>& user) {
        WhileModal([&] { w.RunMenuHandler("EditChangeSpeed"); },
                   [&] {
                       auto dialog = OpenWindowOf<speedWin>();
                       ASSERT_TRUE(dialog);
                       user(*dialog);
                   },
                   [] {
                       if (auto dialog = OpenWindowOf<speedWin>()) {
                           dialog->PushButton2->Push();
                       }
                   });
        EXPECT_FALSE(OpenWindowOf<speedWin>()) << "the command closes the dialog";
    }

    // Types the keys into the dialog, as the user does.
    static void Type(speedWin& dialog, const std::string& xdoArgs) {
        ASSERT_TRUE(Activate(dialog));
        ASSERT_TRUE(Xdo(xdoArgs));
    }

    static void TypeAndReturn(speedWin& dialog, const std::string& text) {
        Type(dialog, "type --delay 20 -- '" + text + "'");
        Type(dialog, "key Return");
    }

    fs::path dir;
};

TEST(FullScreenFit, PictureFillsTheScreenWithItsProportionsKept) {
    struct Case {
        int vw, vh, W, H;
        moviefull::Placement expected;
    } cases[] = {
        {800, 600, 1024, 768, {0, 0, 1024, 768}},
        {640, 480, 1440, 900, {120, 0, 1200, 900}},
        {480, 640, 1024, 768, {224, 0, 576, 768}},
        {1280, 400, 1024, 768, {0, 224, 1024, 320}},
        {500, 500, 800, 800, {0, 0, 800, 800}},                                           // square on square
        {500, 500, 1024, 768, {128, 0, 768, 768}},                                        // square on wide
        {0, 0, 1024, 768, {363, 274, moviefull::kDesignWidth, moviefull::kDesignHeight}}, // no picture
        {0, 300, 1024, 768, {512, 0, 0, 768}},
        {300, 0, 1024, 768, {0, 384, 1024, 0}},
    };
    for (const auto& c : cases) {
        const auto p = moviefull::Fit(c.vw, c.vh, c.W, c.H);
        EXPECT_EQ(p.Left, c.expected.Left) << c.vw << "x" << c.vh << " on " << c.W << "x" << c.H;
        EXPECT_EQ(p.Top, c.expected.Top) << c.vw << "x" << c.vh << " on " << c.W << "x" << c.H;
        EXPECT_EQ(p.Width, c.expected.Width) << c.vw << "x" << c.vh << " on " << c.W << "x" << c.H;
        EXPECT_EQ(p.Height, c.expected.Height) << c.vw << "x" << c.vh << " on " << c.W << "x" << c.H;
    }
}

// A 10 s movie with 2.0 s to 8.0 s selected, retimed at the percentage typed over the selected
// "200"; saved, the file plays the stretch at its new speed with every picture kept.
TEST_F(SpeedFullScreenTest, TypedPercentageRetimesTheSelectionAndSaveKeepsIt) {
    struct Case {
        const char* typed;
        double stretch; // seconds the 6 s stretch lasts afterwards
    } cases[] = {{"200", 3.0}, {"50", 12.0}, {"150", 4.0}, {"100", 6.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto file = MakeMovie(dir / (std::string("Take") + c.typed + ".mov"), 320, 240, 10);
        auto w = Open(file);
        ASSERT_TRUE(w);
        w->MoviePlayer1->SetSelStart(2.0);
        w->MoviePlayer1->SetSelLength(6.0);
        ChangeSpeed(*w, [&](speedWin& d) {
            EXPECT_EQ(d.Title(), "Change Speed...");
            EXPECT_EQ(d.EditField1->Text(), "200");
            EXPECT_EQ(d.EditField1->SelStart(), 0);
            EXPECT_EQ(d.EditField1->SelLength(), 3) << "typing replaces the whole percentage";
            TypeAndReturn(d, c.typed);
        });
        const double expected = 10.0 - 6.0 + c.stretch;
        EXPECT_NEAR(w->tmovie->Duration(), expected, 0.01);
        EXPECT_NEAR(w->MoviePlayer1->SelStart(), 2.0, 0.01);
        EXPECT_NEAR(w->MoviePlayer1->SelLength(), c.stretch, 0.01);
        EXPECT_TRUE(w->changed);
        EXPECT_TRUE(w->ModifiedMBS());
        // The stretch shows its pictures at the new pace.
        EXPECT_NE(w->tmovie->FrameAt(2.0 + c.stretch / 2), nullptr);

        w->RunMenuHandler("FileSave");
        EXPECT_FALSE(w->changed);
        const auto probe = Probe(file);
        EXPECT_NEAR(probe.video, expected, 0.11);
        EXPECT_NEAR(probe.sound, expected, 0.11);
        EXPECT_EQ(probe.frames, 100) << "retimed pictures keep their number, with new durations";
        w->RunMenuHandler("FileClose");
    }
}

TEST_F(SpeedFullScreenTest, CancelCloseBoxAndRefusedPercentagesChangeNothing) {
    auto file = MakeMovie(dir / "Take.mov", 320, 240, 10);
    auto w = Open(file);
    ASSERT_TRUE(w);
    w->MoviePlayer1->SetSelStart(2.0);
    w->MoviePlayer1->SetSelLength(6.0);
    struct Case {
        const char* what;
        std::function<void(speedWin&)> answer;
    } cases[] = {
        {"Cancel",
         [](speedWin& d) {
             Type(d, "type --delay 20 50");
             // No button answers Escape.
             Type(d, "key Escape");
             moviestest::Pump(200);
             EXPECT_TRUE(d.Visible());
             d.PushButton2->Push();
         }},
        {"close box",
         [](speedWin& d) {
             Type(d, "type --delay 20 75");
             Type(d, "key alt+F4");
         }},
        {"zero", [](speedWin& d) { TypeAndReturn(d, "0"); }},
        {"negative", [](speedWin& d) { TypeAndReturn(d, "-50"); }},
        {"no number", [](speedWin& d) { TypeAndReturn(d, "fast"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChangeSpeed(*w, [&](speedWin& d) {
            EXPECT_EQ(d.EditField1->Text(), "200") << "every opening starts afresh";
            EXPECT_EQ(d.EditField1->SelLength(), 3);
            c.answer(d);
        });
        EXPECT_NEAR(w->tmovie->Duration(), 10.0, 0.01);
        EXPECT_NEAR(w->MoviePlayer1->SelStart(), 2.0, 0.01);
        EXPECT_NEAR(w->MoviePlayer1->SelLength(), 6.0, 0.01);
        EXPECT_FALSE(w->changed);
        EXPECT_FALSE(w->tmovie->CanUndo());
    }
}

TEST_F(SpeedFullScreenTest, UndoRevertsTheSpeedChange) {
    auto w = Open(MakeMovie(dir / "Take.mov", 320, 240, 10));
    ASSERT_TRUE(w);
    w->MoviePlayer1->SetSelStart(2.0);
    w->MoviePlayer1->SetSelLength(6.0);
    ChangeSpeed(*w, [](speedWin& d) { Type(d, "key Return"); });
    EXPECT_NEAR(w->tmovie->Duration(), 7.0, 0.01);
    w->RunMenuHandler("EditUndo");
    EXPECT_NEAR(w->tmovie->Duration(), 10.0, 0.01);
    EXPECT_NEAR(w->MoviePlayer1->SelStart(), 2.0, 0.01);
    EXPECT_NEAR(w->MoviePlayer1->SelLength(), 6.0, 0.01);
    w->RunMenuHandler("EditUndo");
    EXPECT_NEAR(w->tmovie->Duration(), 7.0, 0.01) << "Undo twice redoes";
}

// A 640 x 480 movie on the 1440 x 900 screen: the picture at 120, 0 in 1200 x 900, black on
// either side, no pointer; a key, a click on the black, a click on the picture or the movie's
// end gives the movie back to its window, which comes to the front with the standard pointer.
TEST_F(SpeedFullScreenTest, FullScreenCoversTheScreenUntilAKeyAClickOrTheEnd) {
    struct Case {
        const char* what;
        double seconds;    // of the movie
        const char* ender; // xdotool arguments; none: the movie's end
    } cases[] = {
        {"key", 4, "key x"},
        {"click on the black", 4, "mousemove --sync 40 450 click 1"},
        {"click on the picture", 4, "mousemove --sync 720 450 click 1"},
        {"end of the movie", 3, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = Open(MakeMovie(dir / "Take.mov", 640, 480, c.seconds));
        ASSERT_TRUE(w);
        auto movie = w->tmovie;
        w->MoviePlayer1->SetPosition(0.5);
        w->MoviePlayer1->EditingEnabled = false;
        bool seen = false;
        WhileModal([&] { w->RunMenuHandler("ViewFullScreen"); },
                   [&] {
                       auto full = OpenWindowOf<moviefull>();
                       ASSERT_TRUE(full);
                       ASSERT_TRUE(WaitFor([&] { return IsFront(*full); }));
                       seen = true;
                       EXPECT_EQ(full->Left(), 0);
                       EXPECT_EQ(full->Top(), 0);
                       EXPECT_EQ(full->Width(), 1440);
                       EXPECT_EQ(full->Height(), 900);
                       const auto& p = *full->MoviePlayer1;
                       EXPECT_EQ(p.Left(), 120);
                       EXPECT_EQ(p.Top(), 0);
                       EXPECT_EQ(p.Width(), 1200);
                       EXPECT_EQ(p.Height(), 900);
                       EXPECT_EQ(p.Movie(), movie);
                       EXPECT_FALSE(w->MoviePlayer1->Movie()) << "the movie plays in one player";
                       EXPECT_TRUE(p.IsPlaying());
                       EXPECT_GE(p.Position(), 0.5) << "playback goes on from the window's position";
                       EXPECT_TRUE(PointerHidden());
                       // Black on either side of the picture, the test pattern in it.
                       auto shot = ScreenshotRectMBS(0, 0, 1440, 900);
                       ASSERT_TRUE(shot);
                       EXPECT_EQ(shot->Pixel(60, 450), RGB(0, 0, 0));
                       EXPECT_EQ(shot->Pixel(1380, 450), RGB(0, 0, 0));
                       int lit = 0;
                       for (int x = 140; x < 1300; x += 40) {
                           lit += shot->Pixel(x, 300) != RGB(0, 0, 0);
                       }
                       EXPECT_GT(lit, 20);
                       if (c.ender) {
                           ASSERT_TRUE(Xdo(c.ender));
                       }
                   },
                   [] {
                       if (auto full = OpenWindowOf<moviefull>()) {
                           full->DoClose();
                       }
                   });
        EXPECT_TRUE(seen);
        EXPECT_FALSE(OpenWindowOf<moviefull>()) << "the view's window is closed";
        EXPECT_EQ(w->MoviePlayer1->Movie(), movie);
        EXPECT_TRUE(w->MoviePlayer1->EditingEnabled);
        EXPECT_FALSE(w->MoviePlayer1->IsPlaying());
        EXPECT_FALSE(QApplication::overrideCursor()) << "the standard pointer is back";
        EXPECT_TRUE(WaitFor([&] { return IsFront(*w); }));
        EXPECT_FALSE(w->changed);
        w->RunMenuHandler("FileClose");
        fs::remove(dir / "Take.mov");
    }
}

} // namespace
