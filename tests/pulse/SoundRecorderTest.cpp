// Recording from the test session's server, whose sink tw_sine carries a 440 Hz sine.

#include "SoundRecorder.h"
#include "PcmFileWriter.h"
#include "SoundError.h"
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace platform::pulse;
using Clock = std::chrono::steady_clock;

TEST(SoundServer, ListsTheSineMonitorAsDefaultInput) {
    REQUIRE_SOUND_SERVER();
    const auto sources = SoundServer::Sources();
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(sources.front().name, "tw_sine.monitor"); // the session's default input comes first
    EXPECT_TRUE(sources.front().isDefault);
    EXPECT_TRUE(sources.front().isMonitor);
    EXPECT_GT(sources.front().sampleRate, 0u);
    EXPECT_GT(sources.front().channels, 0u);
    EXPECT_FALSE(sources.front().description.empty());
    EXPECT_TRUE(
        std::any_of(sources.begin(), sources.end(), [](auto& s) { return s.name == "tw_play.monitor"; }));
    EXPECT_EQ(std::count_if(sources.begin(), sources.end(), [](auto& s) { return s.isDefault; }), 1);
}

// Rate and channels as asked; the tone is found in every channel; the amount of sound matches the
// time between Start and Stop.
TEST(SoundRecorder, RecordsTheSineAtTheAskedFormat) {
    REQUIRE_SOUND_SERVER();
    const SoundSettings cases[] = {
        {"tw_sine.monitor", 48000, 2}, {"tw_sine.monitor", 44100, 1}, {"", 16000, 1}};
    for (const auto& settings : cases) {
        SCOPED_TRACE(settings.ToText());
        soundtest::Collector collector(settings.channels);
        SoundRecorder recorder(settings, collector.Sink());
        EXPECT_EQ(recorder.Rate(), settings.rate);
        EXPECT_EQ(recorder.Channels(), settings.channels);

        const auto started = Clock::now();
        recorder.Start();
        ASSERT_TRUE(collector.WaitForFrames(settings.rate)); // one second of sound
        const RecordResult result = recorder.Stop();
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.frames, collector.Frames()); // exactly what the sink got
        EXPECT_GE(result.frames, settings.rate);
        // Sound counted by samples stays with the clock: no burst, nothing from before Start.
        EXPECT_NEAR(result.frames / double(settings.rate), elapsed, 0.1);

        const auto samples = collector.Samples();
        for (std::uint32_t c = 0; c < settings.channels; ++c) {
            const double tone = soundtest::Power(samples, settings.channels, c, settings.rate, 440);
            EXPECT_GT(tone, 1e-3) << "channel " << c;
            for (double other : {330.0, 390.0, 490.0, 550.0}) {
                EXPECT_GT(tone, 100 * soundtest::Power(samples, settings.channels, c, settings.rate, other))
                    << "channel " << c << " at " << other << " Hz";
            }
        }
    }
}

TEST(SoundRecorder, SinkGetsNothingOutsideStartAndStop) {
    REQUIRE_SOUND_SERVER();
    soundtest::Collector collector(2);
    SoundRecorder recorder({}, collector.Sink());
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // sound flows, and is thrown away
    EXPECT_EQ(collector.Frames(), 0u);

    recorder.Start();
    ASSERT_TRUE(collector.WaitForFrames(4800));
    const RecordResult first = recorder.Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(collector.Frames(), first.frames);

    recorder.Start(); // no second life after Stop
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const RecordResult second = recorder.Stop();
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(collector.Frames(), first.frames);
}

TEST(SoundRecorder, StopWithoutStartAndDestroyWithoutStopAreHarmless) {
    REQUIRE_SOUND_SERVER();
    soundtest::Collector collector(2);
    {
        SoundRecorder recorder({}, collector.Sink());
        EXPECT_EQ(recorder.Stop().frames, 0u);
    }
    {
        SoundRecorder recorder({}, collector.Sink());
        recorder.Start();
        ASSERT_TRUE(collector.WaitForFrames(960));
    }
}

// A chosen input that is gone: the default one is recorded instead, and the result says so,
// naming the lost input as the settings list showed it.
TEST(SoundRecorder, MissingInputIsReplacedByTheDefaultOne) {
    REQUIRE_SOUND_SERVER();
    soundtest::Collector collector(1);
    SoundRecorder recorder({"no_such_input", 48000, 1, "USB Microphone"}, collector.Sink());
    recorder.Start();
    ASSERT_TRUE(collector.WaitForFrames(9600));
    const RecordResult result = recorder.Stop();
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.notice,
              "The sound input \"USB Microphone\" is not there; the sound was recorded from the "
              "default input, \"Monitor of TestSine\".");
    EXPECT_GT(soundtest::Power(collector.Samples(), 1, 0, 48000, 440), 1e-3); // the session's sine
}

TEST(SoundRecorder, SinkFailureEndsTheRecordingWithItsMessage) {
    REQUIRE_SOUND_SERVER();
    std::atomic<int> calls = 0;
    SoundRecorder recorder({}, [&](auto) {
        if (++calls == 3) {
            throw SoundError("disk full");
        }
    });
    recorder.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const RecordResult result = recorder.Stop();
    EXPECT_EQ(result.error, "disk full");
    EXPECT_EQ(calls, 3);
    EXPECT_GT(result.frames, 0u); // the two good calls still count
}

// A sink that stalls, as a disk may, holds up neither the reading of the input nor Stop's wait for
// the server: the recording keeps all its sound up to the stop, with no gap, once the sink goes on.
TEST(SoundRecorder, ASinkThatStallsLosesNoSound) {
    REQUIRE_SOUND_SERVER();
    constexpr std::uint32_t kRate = 48000;
    soundtest::Collector collector(1);
    auto collect = collector.Sink();
    bool stalled = false; // the sink's own thread alone touches it
    SoundRecorder recorder({"tw_sine.monitor", kRate, 1}, [&](auto samples) {
        collect(samples);
        if (!stalled && collector.Frames() >= kRate / 4) {
            stalled = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the input opens and flows
    const auto started = Clock::now();
    recorder.Start();
    ASSERT_TRUE(collector.WaitForFrames(kRate / 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // recorded during the stall
    const double length = std::chrono::duration<double>(Clock::now() - started).count();
    const RecordResult result = recorder.Stop();

    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.frames, collector.Frames());
    EXPECT_NEAR(result.frames / double(kRate), length, 0.1);
    // The sine in every 20 ms past the first: no stretch of silence where sound was lost.
    const auto samples = collector.Samples();
    constexpr std::size_t kWindow = kRate / 50;
    double total = 0;
    for (const auto v : samples) {
        total += double(v) * v;
    }
    const double rms = std::sqrt(total / std::max<std::size_t>(samples.size(), 1));
    ASSERT_GT(rms, 100);
    for (std::size_t at = kWindow; at + kWindow <= samples.size(); at += kWindow) {
        double sum = 0;
        for (std::size_t i = at; i < at + kWindow; ++i) {
            sum += double(samples[i]) * samples[i];
        }
        ASSERT_GT(std::sqrt(sum / kWindow), rms / 2) << "silence at " << at / double(kRate) << " s";
    }
}

// A sink that takes no more (a disk that stalled) holds Stop up for its limit at most: Stop says
// why, and the call under way ends later on its own, with what it holds still alive.
TEST(SoundRecorder, ASinkStalledPastItsLimitIsLeftBehind) {
    REQUIRE_SOUND_SERVER();
    struct Stall {
        std::mutex mutex;
        std::condition_variable changed;
        bool release = false;
        bool returned = false;
        bool entered = false;
    };
    auto stall = std::make_shared<Stall>();
    const auto limit = std::chrono::milliseconds(1000);
    std::optional<SoundRecorder> recorder;
    recorder.emplace(
        SoundSettings{"tw_sine.monitor", 48000, 1},
        [stall](auto) {
            std::unique_lock lock(stall->mutex);
            stall->entered = true;
            stall->changed.notify_all();
            stall->changed.wait(lock, [&] { return stall->release; });
            stall->returned = true;
            stall->changed.notify_all();
        },
        SoundRecorder::kDefaultTimeout, limit);
    recorder->Start();
    {
        std::unique_lock lock(stall->mutex);
        ASSERT_TRUE(stall->changed.wait_for(lock, std::chrono::seconds(10), [&] { return stall->entered; }));
    }
    const auto stopAt = Clock::now();
    const RecordResult result = recorder->Stop();
    EXPECT_LT(Clock::now() - stopAt, limit + SoundRecorder::kStopWaitLimit + std::chrono::seconds(1));
    EXPECT_TRUE(result.sinkAbandoned);
    EXPECT_EQ(result.error, "The recorded sound was not written within 1 s: the disk did not take it.");
    recorder.reset(); // waits for nothing
    std::unique_lock lock(stall->mutex);
    EXPECT_FALSE(stall->returned);
    stall->release = true;
    stall->changed.notify_all();
    EXPECT_TRUE(stall->changed.wait_for(lock, std::chrono::seconds(10), [&] { return stall->returned; }));
}

TEST(SoundRecorder, RecordsIntoARawFileUnderItsNameOnlyWhenFinished) {
    REQUIRE_SOUND_SERVER();
    const auto dir = std::filesystem::temp_directory_path() / ("pcm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto target = dir / "audiocache.raw";
    {
        PcmFileWriter writer(target);
        soundtest::Collector collector(1);
        SoundRecorder recorder({"tw_sine.monitor", 44100, 1}, [&](auto samples) {
            writer.Write(samples);
            collector.Sink()(samples);
        });
        recorder.Start();
        ASSERT_TRUE(collector.WaitForFrames(22050));
        const RecordResult result = recorder.Stop();
        EXPECT_FALSE(std::filesystem::exists(target)); // still under its temporary name
        writer.Finish();
        ASSERT_TRUE(std::filesystem::exists(target));
        EXPECT_FALSE(std::filesystem::exists(writer.TemporaryPath()));
        EXPECT_EQ(writer.Samples(), result.frames);
        EXPECT_EQ(std::filesystem::file_size(target), result.frames * 2);

        // The file holds the same sound the sink saw, as little-endian 16-bit samples.
        std::ifstream in(target, std::ios::binary);
        std::vector<std::int16_t> back(result.frames);
        in.read(reinterpret_cast<char*>(back.data()), std::streamsize(back.size() * 2));
        EXPECT_EQ(back, collector.Samples());
    }
    std::filesystem::remove_all(dir);
}

TEST(PcmFileWriter, RefusesAFolderItCannotWriteWithTheReason) {
    try {
        PcmFileWriter writer("/nonexistent-folder/sound.raw");
        FAIL() << "created a file in a missing folder";
    } catch (const SoundError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/sound.raw.part"), std::string::npos)
            << e.what();
    }
}
