// Whole recordings with sound inside the running program, started as the user starts them (the
// region window, then Return): from the test session's continuously playing input, calm and on a
// loaded machine; and from private sound servers: an input that sleeps when idle and is slow to
// send its first sound, an input that hands its sound over in 2-second blocks, a server that starts
// after the program, inputs that go away.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sched.h>
#include <string>
#include <vector>

#include "CaptureTestSupport.h"
#include "MoviesTestSupport.h"
#include "TestApp.h"
#include "app/CaptureModule.h"
#include "app/Quorvane_Module.h"
#include "recording/Main.h"
#include "recording/screenWin.h"
#include "tests/support/BusyLoops.h"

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

using Clock = std::chrono::steady_clock;

// A recording with "Record Audio" on, started as the user starts one: the region window comes up
// (and with it the sound input), `whileUp` runs, and Return accepts the region; stopped `length`
// after the Return, when `atStop` runs.
Take Record(std::chrono::milliseconds length, const std::function<void()>& whileUp = {},
            const std::function<void()>& atStop = {}) {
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
    main->StartRecord();
    auto region = screenWin::Instance();
    EXPECT_TRUE(testsupport::WaitFor([&] { return region->Visible(); }, 10000));
    if (whileUp) {
        whileUp();
    }
    const auto stopAt = Clock::now() + length;
    region->accept(); // what Return does
    EXPECT_EQ(main->PushButton1->Caption(), "Stop");
    testsupport::WaitFor([&] { return Clock::now() >= stopAt; }, static_cast<int>(length.count()) + 1000);
    main->PushButton1->Push();
    if (atStop) {
        atStop();
    }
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

// Where the sound of a continuously playing input begins, in seconds: the first 5 ms as loud as
// half the whole.
double Onset(const std::vector<std::int16_t>& s, int rate) {
    const auto power = [&](std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) {
            sum += double(s[i]) * s[i];
        }
        return to > from ? sum / double(to - from) : 0.0;
    };
    const double whole = power(0, s.size());
    const std::size_t window = static_cast<std::size_t>(rate) / 200;
    for (std::size_t at = 0; at + window <= s.size(); at += window / 4) {
        if (power(at, at + window) >= whole / 4) {
            return double(at) / rate;
        }
    }
    return double(s.size()) / rate;
}

// This process kept to two of its cores, each busy with two loops that never sleep, while it
// lives: its threads, the sound input's among them, get the cores only now and then.
class PinnedLoad {
public:
    PinnedLoad() {
        CPU_ZERO(&saved_);
        sched_getaffinity(0, sizeof saved_, &saved_);
        const auto cores = testsupport::AllowedCores(2);
        cpu_set_t use;
        CPU_ZERO(&use);
        for (const int c : cores) {
            CPU_SET(c, &use);
        }
        PinThreads(use);
        loops_.emplace(4, cores, 60);
    }
    ~PinnedLoad() {
        loops_.reset();
        PinThreads(saved_);
    }
    PinnedLoad(const PinnedLoad&) = delete;
    PinnedLoad& operator=(const PinnedLoad&) = delete;

private:
    // Every thread of the process, those of the toolkit and the libraries too; threads started
    // later take the affinity of the thread that starts them.
    static void PinThreads(const cpu_set_t& set) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            sched_setaffinity(std::stoi(task.path().filename().string()), sizeof set, &set);
        }
    }

    cpu_set_t saved_;
    std::optional<testsupport::BusyLoops> loops_;
};

struct FlowCase {
    const char* name;
    bool loaded;
    friend void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }
};

class SoundFromTheStart : public ::testing::TestWithParam<FlowCase> {};

// The input opens with the region window, so that its sound already flows at the Return, also on a
// machine too busy to open it quickly then: the movie's sound starts with its picture. What the
// input played before the Return (a tone of its own) is not kept.
TEST_P(SoundFromTheStart, TheSoundStartsWithThePictureAndNothingBeforeIsKept) {
    testapp::StartProgram();
    Main::Instance()->SetUpSoundGrabber();
    if (!Main::Instance()->audioGrabber) {
        GTEST_SKIP() << "no sound server (run under scripts/test-session)";
    }
    CaptureModule::CaptureSettings = "";
    // The tone, made beforehand, plays on every core of the test: only the program is kept busy.
    const auto marker = testapp::TempDir() / "marker.raw";
    Shell("ffmpeg -v error -f lavfi -i sine=frequency=1000:duration=0.3:sample_rate=48000 -ac 1 -f s16le '" +
          marker.string() + "'");
    const std::string cores = testsupport::CoreList(testsupport::AllowedCores());
    std::optional<PinnedLoad> load;
    if (GetParam().loaded) {
        load.emplace();
    }
    const Take take = Record(
        std::chrono::milliseconds(1000),
        [&] {
            Shell("taskset -c " + cores + " pacat -d tw_sine --rate=48000 --channels=1 --format=s16le '" +
                  marker.string() + "'");
            testsupport::Pump(300);
        },
        [&] { load.reset(); });
    EXPECT_EQ(take.messages, std::vector<std::string>{});
    ASSERT_GT(take.sound, 0);
    EXPECT_NEAR(take.sound, take.picture, 0.1);
    EXPECT_LT(Onset(take.samples, 48000), 0.04);
    EXPECT_TRUE(PeaksAt440(take.samples, 48000));
    EXPECT_LT(Power(take.samples, 1000, 48000), Power(take.samples, 440, 48000) / 1000)
        << "sound from before the Return was kept";
}

INSTANTIATE_TEST_SUITE_P(Machine, SoundFromTheStart,
                         ::testing::Values(FlowCase{"Calm", false}, FlowCase{"Loaded", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An output's monitor that nobody else reads: the output idles two seconds ahead of what it plays
// until a reader asks for less, so the sound of the input opened with the region window flows once
// the output has played what it had rendered ahead. From then on a recording of any length, on a calm or a
// busy machine, has the sound heard up to its stop, as long as its picture.
struct AloneCase {
    const char* name;
    int lengthMs;
    bool loaded;
    friend void PrintTo(const AloneCase& c, std::ostream* os) { *os << c.name; }
};

class AnInputNobodyElseReads : public ::testing::TestWithParam<AloneCase> {};

TEST_P(AnInputNobodyElseReads, KeepsTheSoundUpToTheStop) {
    PrivateSoundServer server("load-module module-null-sink sink_name=tw_alone\n"
                              "load-module module-sine sink=tw_alone frequency=440\n"
                              "set-default-source tw_alone.monitor");
    if (!server.Start()) {
        GTEST_SKIP() << "no PulseAudio to start";
    }
    testapp::StartProgram();
    Main::Instance()->SetUpSoundGrabber();
    CaptureModule::CaptureSettings = "";
    std::optional<PinnedLoad> load;
    if (GetParam().loaded) {
        load.emplace();
    }
    // The input, opened with the region window, sends its sound once the output has played what
    // it had rendered ahead, as the server tells: it then runs no more than a block ahead, still so
    // a moment later.
    const auto flowing = [] {
        const std::string sinks = Shell("pactl list sinks");
        const auto at = sinks.find("Latency: ");
        return at != std::string::npos && std::atol(sinks.c_str() + at + 9) < 40000;
    };
    const Take take = Record(
        std::chrono::milliseconds(GetParam().lengthMs),
        [&] {
            EXPECT_TRUE(testsupport::WaitFor(flowing, 15000)) << Shell("pactl list sinks");
            testsupport::Pump(150);
            EXPECT_TRUE(testsupport::WaitFor(flowing, 15000)) << Shell("pactl list sinks");
        },
        [&] { load.reset(); });
    EXPECT_EQ(take.messages, std::vector<std::string>{});
    ASSERT_GT(take.sound, 0);
    EXPECT_NEAR(take.sound, take.picture, 0.05);
    if (GetParam().lengthMs >= 1000) {
        EXPECT_TRUE(PeaksAt440(take.samples, 48000));
    } else {
        // A tone this short spreads into its close neighbours; its octaves still tell it.
        const double tone = Power(take.samples, 440, 48000);
        EXPECT_GT(tone, 100 * std::max(Power(take.samples, 220, 48000), Power(take.samples, 880, 48000)))
            << "onset " << Onset(take.samples, 48000) << " s of " << take.sound << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Recordings, AnInputNobodyElseReads,
                         ::testing::Values(AloneCase{"Short", 150, false},
                                           AloneCase{"LoadedTwoSeconds", 2000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The picture starts at the Return whatever the input takes to send its first sound: nothing on
// the main thread waits for it. The sound joins at its true time and runs to the stop.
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
        const Take take = Record(std::chrono::milliseconds(3000));
        // The picture spans the time from the Return to the stop.
        EXPECT_GT(take.picture, 2.75);
        EXPECT_LT(take.picture, 3.4);
        // The input woke long before the stop: its sound is there, as long as the picture.
        ASSERT_GT(take.sound, 0) << ::testing::PrintToString(take.messages);
        EXPECT_NEAR(take.sound, take.picture, 0.15);
        EXPECT_TRUE(PeaksAt440(take.samples, 48000));
        EXPECT_EQ(take.messages, std::vector<std::string>{});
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
    EXPECT_NE(without.messages.front().find("The recording has no sound. No sound server: "),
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

// An input never chosen in the sound settings is taken as the first one listed, and messages name
// it as the settings list shows it, not by the server's name: here when it has gone away.
TEST(RecordingSound, AnInputNeverChosenIsNamedAsTheSettingsListShowsIt) {
    PrivateSoundServer server("load-module module-null-sink sink_name=tw_keep "
                              "sink_properties=device.description=KeptSink\n"
                              "load-module module-sine sink=tw_keep frequency=440");
    if (!server.Start()) {
        GTEST_SKIP() << "no PulseAudio to start";
    }
    std::string microphone = Shell("pactl load-module module-null-sink sink_name=tw_mic "
                                   "sink_properties=device.description=DeskMicrophone");
    microphone.erase(microphone.find_last_not_of('\n') + 1);
    ASSERT_FALSE(microphone.empty());
    Shell("pactl load-module module-sine sink=tw_mic frequency=440; pactl set-default-source tw_mic.monitor");
    testapp::StartProgram();
    auto main = Main::Instance();
    main->SetUpSoundGrabber();
    ASSERT_NE(main->audioGrabber, nullptr);
    CaptureModule::CaptureSettings = "";
    main->audioGrabber->SetAudioDevice("");

    Record(std::chrono::milliseconds(500));
    EXPECT_EQ(main->audioGrabber->AudioDevice(), "tw_mic.monitor");

    Shell("pactl unload-module " + microphone + "; pactl set-default-source tw_keep.monitor");
    const Take take = Record(std::chrono::milliseconds(500));
    ASSERT_EQ(take.messages.size(), 1u);
    // The server's names stay out of it (the input may also have sent no sound in so short a time).
    EXPECT_EQ(take.messages.front().find("tw_"), std::string::npos) << take.messages.front();
    EXPECT_NE(
        take.messages.front().find("The sound input \"Monitor of DeskMicrophone\" is not there; the "
                                   "sound was recorded from the default input, \"Monitor of KeptSink\"."),
        std::string::npos)
        << take.messages.front();
}

} // namespace
