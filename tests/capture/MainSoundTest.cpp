// The main window's sound inside the running program: the input chosen, the recorded sound
// merged into a movie and cut to its picture, the sound settings dialog, and no sound server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "CaptureTestSupport.h"
#include "MoviesTestSupport.h"
#include "TestApp.h"
#include "app/CaptureModule.h"
#include "app/Quorvane_Module.h"
#include "recording/Main.h"

using namespace platform;
using namespace capturetest;

namespace {

std::shared_ptr<Main> StartMain() {
    testapp::StartProgram();
    auto main = Main::Instance();
    if (!main->audioGrabber) {
        main->SetUpSoundGrabber();
    }
    return main;
}

// A recording of `seconds` of grey frames at 10 frames per second, not yet committed.
EditableMoviePtr SmallRecording(const FolderItem& file, int frames) {
    auto movie = EditableMovie::CreateMovie(file);
    auto video = Need(movie).NewVideoTrack(64, 48, 10);
    Picture picture(64, 48);
    for (int i = 0; i < frames; ++i) {
        Need(video).AppendPicture(picture);
    }
    return movie;
}

struct MergeCase {
    const char* name;
    int videoFrames;  // at 10 per second
    int soundSeconds; // recorded
    double expectedSound;
    friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
};

class MainSoundMerge : public ::testing::TestWithParam<MergeCase> {};

// The road of a recording's sound: StartAudio, the grabber started at the first frame,
// StopAudio, the merge after the retiming, the commit.
TEST_P(MainSoundMerge, SoundIsRecordedMergedAndCutToThePicture) {
    auto main = StartMain();
    if (!main->audioGrabber) {
        GTEST_SKIP() << "no sound server (run under scripts/test-session)";
    }
    const auto c = GetParam();
    const FolderItem file(testapp::TempDir() / "Quorvane.mov");
    main->m = SmallRecording(file, c.videoFrames);
    main->AudioOn = true;
    main->audioTemp = Quorvane_Module::ScratchFolder()->Child("audiocache7148.mov");
    main->CheckAudio();
    main->SetCaptureSettings();
    main->StartAudio();
    main->audioGrabber->StartRecord();
    std::this_thread::sleep_for(std::chrono::seconds(c.soundSeconds));
    main->StopAudio();
    main->MergeAudio();
    ASSERT_TRUE(main->m->CommitChanges());
    main->m.reset();

    const double video = ProbeDuration(file.Path(), "v:0");
    const double sound = ProbeDuration(file.Path(), "a:0");
    EXPECT_NEAR(video, c.videoFrames / 10.0, 0.001);
    EXPECT_LE(sound, video + 0.001);
    EXPECT_NEAR(sound, c.expectedSound, 0.15);
    EXPECT_TRUE(PeaksAt440(DecodeSound(file.Path(), 48000), 48000));
    EXPECT_FALSE(main->audioTemp->Exists());
    EXPECT_EQ(Quorvane_Module::ScratchFolder()->Count(), 0) << "scratch files were left behind";
}

INSTANTIATE_TEST_SUITE_P(Lengths, MainSoundMerge,
                         ::testing::Values(MergeCase{"SoundLongerIsCut", 10, 2, 1.0},
                                           MergeCase{"SoundShorterIsWhole", 30, 1, 1.0}),
                         [](const auto& info) {
                             return std::string(info.param.name);
                         }); // sound shorter: all of it

TEST(MainSound, CheckAudioChoosesTheFirstInputOnlyWhenNoneIsChosen) {
    auto main = StartMain();
    if (!main->audioGrabber) {
        GTEST_SKIP() << "no sound server (run under scripts/test-session)";
    }
    auto& grabber = *main->audioGrabber;
    grabber.SetAudioDevice("");
    main->CheckAudio();
    EXPECT_EQ(grabber.AudioDevice(), "tw_sine.monitor"); // the default input comes first
    // The inputs it asked the server for are kept, so the choice is named as the server lists it.
    ASSERT_FALSE(grabber.AudioDeviceList().empty());
    EXPECT_EQ(grabber.AudioDeviceList().front(), "tw_sine.monitor");
    grabber.SetAudioDevice("tw_play.monitor");
    main->CheckBox4_Action();
    EXPECT_EQ(grabber.AudioDevice(), "tw_play.monitor");
}

struct DialogCase {
    const char* name;
    const char* given; // CaptureSettings before
    const char* key;
    const char* expected; // CaptureSettings afterwards
    friend void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }
};

class MainSoundSettings : public ::testing::TestWithParam<DialogCase> {};

// "Settings..." runs the grabber's dialog; only OK stores its settings. A chosen input that is
// gone shows as the default input, which a recording would use instead.
TEST_P(MainSoundSettings, OnlyOkStoresTheDialogsSettings) {
    auto main = StartMain();
    if (!main->audioGrabber) {
        GTEST_SKIP() << "no sound server (run under scripts/test-session)";
    }
    CaptureModule::CaptureSettings = GetParam().given;
    Timer answer;
    answer.SetPeriod(300);
    answer.Action = [key = std::string(GetParam().key)] {
        Shell("xdotool search --sync --name '^Sound Settings$' windowactivate --sync key " + key);
    };
    answer.SetMode(1);
    main->BevelButton1_Action();
    EXPECT_EQ(CaptureModule::CaptureSettings, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MainSoundSettings,
    ::testing::Values(
        DialogCase{"Escape", "", "Escape", ""},
        DialogCase{"Return", "", "Return",
                   "source=tw_sine.monitor;rate=48000;channels=2;description=Monitor of TestSine"},
        DialogCase{"GoneInputReturn", "source=tw_unplugged.monitor;rate=22050;channels=1", "Return",
                   "source=tw_sine.monitor;rate=22050;channels=1;description=Monitor of TestSine"}),
    [](const auto& info) { return std::string(info.param.name); });

// A sound server with no input at all: "Settings..." says so instead of doing nothing.
TEST(MainSound, SettingsSayThatNoInputWasFound) {
    const auto dir = testapp::TempDir();
    const std::string socket = (dir / "native").string();
    // Only the protocol: no sink, so no monitor, and no source.
    const std::string start = "PULSE_RUNTIME_PATH='" + dir.string() + "' PULSE_STATE_PATH='" + dir.string() +
                              "' pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit "
                              "--log-target=file:'" +
                              (dir / "log").string() +
                              "' -L 'module-native-protocol-unix auth-anonymous=1 socket=" + socket + "'";
    if (std::system(start.c_str()) != 0) {
        GTEST_SKIP() << "no PulseAudio to start";
    }
    struct Stop {
        std::string dir;
        // The server is a daemon, not a child: it is waited for (ten seconds at most), as it
        // still removes its files from the folder as it ends.
        ~Stop() {
            const std::string env = "PULSE_RUNTIME_PATH='" + dir + "' ";
            const std::string kill = env + "pulseaudio --kill; for i in $(seq 1 100); do " + env +
                                     "pulseaudio --check 2>/dev/null || break; sleep 0.1; done";
            (void)std::system(kill.c_str());
        }
    } stop{dir.string()};
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    auto main = StartMain();
    ASSERT_NE(main->audioGrabber, nullptr);
    ASSERT_EQ(main->audioGrabber->RefreshAudioDeviceList(), std::vector<std::string>{});
    CaptureModule::CaptureSettings = "";
    moviestest::DialogAnswerer answerer;
    main->BevelButton1_Action();
    EXPECT_EQ(answerer.Messages(),
              std::vector<std::string>{"No sound input was found: the sound server lists none."});
    EXPECT_EQ(CaptureModule::CaptureSettings, "");
}

TEST(MainSound, WithoutASoundServerTheSoundMethodsDoNothing) {
    setenv("PULSE_SERVER", "unix:/nonexistent/tillowen/native", 1);
    auto main = StartMain();
    ASSERT_EQ(main->audioGrabber, nullptr);
    CaptureModule::CaptureSettings = "source=tw_play.monitor;rate=44100;channels=1";
    main->CheckAudio();
    main->SetCaptureSettings();
    {
        moviestest::DialogAnswerer answerer;
        main->BevelButton1_Action(); // no dialog to show, only why
        EXPECT_EQ(answerer.Messages(),
                  std::vector<std::string>{"No sound input was found: no sound server answers."});
    }
    EXPECT_EQ(CaptureModule::CaptureSettings, "source=tw_play.monitor;rate=44100;channels=1");

    // What the record start makes of it: no sound in this recording.
    main->AudioOn = main->CheckBox4->Value() && main->audioGrabber != nullptr;
    main->audioTemp = Quorvane_Module::ScratchFolder()->Child("audiocache7148.mov");
    const FolderItem file(testapp::TempDir() / "Quorvane.mov");
    main->m = SmallRecording(file, 5);
    main->StartAudio();
    EXPECT_FALSE(main->audioTemp->Exists());
    main->StopAudio();
    main->MergeAudio();
    ASSERT_TRUE(main->m->CommitChanges());
    EXPECT_EQ(ProbeAudio(file.Path(), "codec_name"), "");
}

} // namespace
