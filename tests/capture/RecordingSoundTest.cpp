// Whole recordings with sound inside the running program, each from a private sound server: an
// input that sleeps when idle and is slow to send its first sound, an input that hands its sound
// over in 2-second blocks, and a server that starts after the program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "CaptureTestSupport.h"
#include "MoviesTestSupport.h"
#include "TestApp.h"
#include "app/CaptureModule.h"
#include "app/Quorvane_Module.h"
#include "recording/Main.h"

using namespace platform;
using namespace capturetest;

namespace {

// A PulseAudio server of the test's own, loading the given modules, reached through PULSE_SERVER
// while this object lives.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(std::string modules)
        : dir_(testapp::TempDir()), modules_(std::move(modules)) {
        if (const char* s = std::getenv("PULSE_SERVER")) {
            saved_ = s;
        }
        setenv("PULSE_SERVER", ("unix:" + (dir_ / "native").string()).c_str(), 1);
    }
    ~PrivateSoundServer() {
        if (started_) {
            Shell(Env() + " pulseaudio --kill");
        }
        if (saved_) {
            setenv("PULSE_SERVER", saved_->c_str(), 1);
        } else {
            unsetenv("PULSE_SERVER");
        }
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Ready when this returns true.
    bool Start() {
        const auto script = dir_ / "default.pa";
        testapp::WriteFile(script, "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                                       (dir_ / "native").string() + "\n" + modules_ + "\n");
        const std::string start = Env() +
                                  " pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit "
                                  "--log-target=file:'" +
                                  (dir_ / "log").string() + "' -F '" + script.string() + "'";
        started_ = std::system(start.c_str()) == 0;
        return started_;
    }

private:
    std::string Env() const {
        const std::string d = "'" + dir_.string() + "'";
        return "PULSE_RUNTIME_PATH=" + d + " PULSE_STATE_PATH=" + d;
    }

    std::filesystem::path dir_;
    std::string modules_;
    std::optional<std::string> saved_;
    bool started_ = false;
};

// The sink's monitor runs at a long latency while nobody reads it, and the server lets idle
// devices sleep: the first sound comes 0.4 to 2 s after the input is opened.
constexpr const char* kSleepingInput = "load-module module-null-sink sink_name=tw_idle\n"
                                       "load-module module-sine sink=tw_idle frequency=440\n"
                                       "load-module module-suspend-on-idle timeout=1\n"
                                       "set-default-source tw_idle.monitor";
// Hands its sound over in blocks of 2 seconds.
constexpr const char* kBlockInput = "load-module module-sine-source source_name=tw_blocks frequency=440\n"
                                    "set-default-source tw_blocks";

struct Take {
    double picture = 0;
    double sound = 0; // 0 without a sound track
    std::vector<std::int16_t> samples;
    std::vector<std::string> messages;
};

// A recording with "Record Audio" on, stopped `length` after its start.
Take Record(std::chrono::milliseconds length) {
    testapp::StartProgram();
    auto main = Main::Instance();
    const auto folder = testapp::TempDir();
    Quorvane_Module::SaveFolder = FolderItem::FromPath(folder);
    main->EditField2->SetText("320");
    main->EditField3->SetText("240");
    main->CheckBox1->SetValue(false);
    main->CheckBox4->SetValue(true);
    main->isFitDimensions = false;
    main->MousePic = std::make_shared<Picture>(12, 19);
    // The test process's own focus changes must not count as the user stopping the recording.
    App().doneopening = false;
    Take take;
    moviestest::DialogAnswerer answerer;
    main->DoRecord();
    testsupport::Pump(static_cast<int>(length.count()));
    main->PushButton1->Push();
    // The stop, then the completion timer that opens the movie and tells what went wrong.
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return main->PushButton1->Caption() == "Record" && main->Timer3->Mode() == 0; }, 15000));
    take.messages = answerer.Messages();
    const auto file = folder / "Quorvane.mov";
    take.picture = ProbeDuration(file, "v:0");
    take.sound = ProbeDuration(file, "a:0");
    if (take.sound > 0) {
        take.samples = DecodeSound(file, 48000);
    }
    return take;
}

// The picture starts at the start, whatever the input takes to send its first sound; the sound
// joins at its true time.
TEST(RecordingSound, AnInputSlowToWakeKeepsNoPictureWaiting) {
    PrivateSoundServer server(kSleepingInput);
    if (!server.Start()) {
        GTEST_SKIP() << "no PulseAudio to start";
    }
    testapp::StartProgram();
    Main::Instance()->SetUpSoundGrabber();
    CaptureModule::CaptureSettings = "";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("recording " + std::to_string(round + 1));
        const Take take = Record(std::chrono::milliseconds(1000));
        EXPECT_GE(take.picture, 0.85);
        EXPECT_LT(take.picture, 1.5);
        if (take.sound > 0) {
            // Silence until the input woke, then its sound, up to the stop.
            EXPECT_EQ(take.messages, std::vector<std::string>{});
            EXPECT_NEAR(take.sound, take.picture, 0.15);
            EXPECT_TRUE(PeaksAt440(take.samples, 48000));
        } else {
            // It woke only after the stop: the user is told.
            ASSERT_EQ(take.messages.size(), 1u);
            EXPECT_EQ(take.messages.front().rfind("No sound came from \"tw_idle.monitor\"", 0), 0u)
                << take.messages.front();
        }
        // Let the input fall asleep again.
        testsupport::Pump(1500);
    }
}

// The sound runs to the stop, also from an input that hands it over long after it was captured.
TEST(RecordingSound, SoundInLargeBlocksRunsToTheStop) {
    PrivateSoundServer server(kBlockInput);
    if (!server.Start()) {
        GTEST_SKIP() << "no PulseAudio to start";
    }
    testapp::StartProgram();
    Main::Instance()->SetUpSoundGrabber();
    CaptureModule::CaptureSettings = "";
    for (const int ms : {1000, 1300, 2500}) {
        SCOPED_TRACE(std::to_string(ms) + " ms");
        const Take take = Record(std::chrono::milliseconds(ms));
        EXPECT_NEAR(take.picture, ms / 1000.0, 0.25);
        EXPECT_NEAR(take.sound, take.picture, 0.15);
        EXPECT_TRUE(PeaksAt440(take.samples, 48000));
        EXPECT_EQ(take.messages, std::vector<std::string>{});
    }
}

// With no server, the recording says it has no sound; a server started afterwards gives the next
// recording its sound.
TEST(RecordingSound, AServerStartedLaterIsUsed) {
    PrivateSoundServer server(kBlockInput);
    testapp::StartProgram();
    auto main = Main::Instance();
    main->audioGrabber = nullptr;
    main->SetUpSoundGrabber();
    ASSERT_EQ(main->audioGrabber, nullptr);
    CaptureModule::CaptureSettings = "";

    const Take without = Record(std::chrono::milliseconds(500));
    EXPECT_GT(without.picture, 0.3);
    EXPECT_EQ(without.sound, 0);
    ASSERT_FALSE(without.messages.empty());
    EXPECT_NE(without.messages.front().find("The recording has no sound: no sound server answers."),
              std::string::npos)
        << without.messages.front();

    if (!server.Start()) {
        GTEST_SKIP() << "no PulseAudio to start";
    }
    const Take with = Record(std::chrono::milliseconds(1000));
    EXPECT_EQ(with.messages, std::vector<std::string>{});
    EXPECT_NEAR(with.sound, with.picture, 0.15);
    EXPECT_TRUE(PeaksAt440(with.samples, 48000));
}

// The chosen input is gone and the server has no other: the picture is recorded without sound,
// and the message names the input as the sound settings listed it.
TEST(RecordingSound, NoInputLeftRecordsThePictureAndSaysWhy) {
    PrivateSoundServer server(""); // no sink, so no monitor, and no source
    if (!server.Start()) {
        GTEST_SKIP() << "no PulseAudio to start";
    }
    testapp::StartProgram();
    CaptureModule::CaptureSettings =
        "source=alsa_input.usb-mic;rate=48000;channels=2;description=USB Microphone";
    Main::Instance()->SetUpSoundGrabber();
    const Take take = Record(std::chrono::milliseconds(700));
    EXPECT_GT(take.picture, 0.5);
    EXPECT_EQ(take.sound, 0);
    ASSERT_EQ(take.messages.size(), 1u);
    EXPECT_NE(
        take.messages.front().find("The recording has no sound. The sound input \"USB Microphone\" is not "
                                   "there, and the sound server has no other input."),
        std::string::npos)
        << take.messages.front();
}

} // namespace
