// The sound grabber on the test session's sound server: a real recording into a scratch movie,
// the settings text, and what happens without a server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "CaptureTestSupport.h"
#include "TestApp.h"
#include "platform/PluginKit.h"
#include "platform/QuickTime.h"

using namespace platform;
using namespace capturetest;

namespace {

std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    return names;
}

// The chosen input, or the default input when the chosen one is gone (a microphone unplugged):
// the session's default input carries the 440 Hz sine too, and only Failures tells them apart.
TEST(CaptureGrabber, RecordsItsInputIntoAScratchMovieWithItsSettings) {
    auto grabber = QTGrabberMBS::Make();
    if (!grabber) {
        GTEST_SKIP() << "no sound server (run under scripts/test-session)";
    }
    struct Case {
        const char* settings;
        std::vector<std::string> failures;
    } cases[] = {
        {"source=tw_sine.monitor;rate=22050;channels=1", {}},
        {"source=tw_unplugged.monitor;rate=22050;channels=1",
         {"The sound input \"tw_unplugged.monitor\" is not there; the sound was recorded from the default "
          "input, \"Monitor of TestSine\"."}},
        // Chosen in the settings dialog: named as the dialog listed it.
        {"source=tw_unplugged.monitor;rate=22050;channels=1;description=Monitor of ToneSink",
         {"The sound input \"Monitor of ToneSink\" is not there; the sound was recorded from the default "
          "input, \"Monitor of TestSine\"."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        grabber->SetAudioSettings(c.settings);
        const auto dir = testapp::TempDir();
        const FolderItem scratch(dir / "audiocache7148.mov");

        grabber->Stop(); // harmless before anything runs
        grabber->CreateEmptyMovie(scratch);
        grabber->SetDataOutput(scratch, 1);
        grabber->Prepare();
        grabber->StartRecord();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        grabber->Stop();
        EXPECT_EQ(grabber->Failures(), c.failures);
        EXPECT_EQ(grabber->AudioSettings(), c.settings); // the choice stays for the next recording

        auto movie = EditableMovie::OpenEditableMovie(scratch);
        ASSERT_TRUE(movie);
        ASSERT_TRUE(movie->SoundTrack(1));
        EXPECT_NEAR(movie->SoundTrack(1)->Duration(), 2.0, 0.15);
        EXPECT_EQ(ProbeAudio(scratch.Path(), "codec_name,sample_rate,channels"), "pcm_s16le,22050,1");
        EXPECT_TRUE(PeaksAt440(DecodeSound(scratch.Path(), 22050), 22050));
        // Only the movie is left: no raw sound, no half-written file.
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"audiocache7148.mov"});
    }
}

// Stopped before the first frame, nothing was recorded: no scratch movie is left to merge.
TEST(CaptureGrabber, StopBeforeTheFirstFrameLeavesNoScratchMovie) {
    auto grabber = QTGrabberMBS::Make();
    if (!grabber) {
        GTEST_SKIP() << "no sound server (run under scripts/test-session)";
    }
    const auto dir = testapp::TempDir();
    const FolderItem scratch(dir / "audiocache7148.mov");
    grabber->CreateEmptyMovie(scratch);
    grabber->SetDataOutput(scratch, 1);
    grabber->Prepare();
    EXPECT_TRUE(scratch.Exists());
    grabber->Stop();
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{});
}

// The program stores the settings text and hands it back; it must come back as it was given,
// also text of another version with fields this one does not know.
TEST(CaptureGrabber, SettingsTextComesBackUnchanged) {
    QTGrabberMBS grabber;
    for (const std::string text : {
             "source=tw_sine.monitor;rate=44100;channels=1",
             "rate=22050",
             "source=in\\;put\\=1;rate=8000;channels=2;gain=3",
             "not settings at all",
         }) {
        grabber.SetAudioSettings(text);
        EXPECT_EQ(grabber.AudioSettings(), text);
    }
    grabber.SetAudioSettings("source=tw_sine.monitor;rate=44100;channels=1");
    EXPECT_EQ(grabber.AudioDevice(), "tw_sine.monitor");
    grabber.SetAudioDevice("tw_play.monitor");
    EXPECT_EQ(grabber.AudioSettings(), "source=tw_play.monitor;rate=44100;channels=1");
}

TEST(CaptureGrabber, NoSoundServerMeansNoGrabber) {
    setenv("PULSE_SERVER", "unix:/nonexistent/tillowen/native", 1);
    EXPECT_EQ(QTGrabberMBS::Make(), nullptr);
}

} // namespace
