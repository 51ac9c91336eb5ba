// Playback: pictures handed out in time order from the start time, the end reported, and sound
// played through the test session's PulseAudio server.
#include "MovieTestSupport.h"
#include "movie/Movie.h"
#include "movie/MoviePlayback.h"
#include "tests/pulse/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tillowen::movie {
namespace {

struct Received {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<TimeValue> times;
    std::vector<double> red;
    bool ended = false;
};

class MoviePlaying : public ::testing::Test {
protected:
    void SetUp() override {
        test::run("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i "
                  "sine=frequency=1000 -t 2 "
                  "-c:v mjpeg -c:a pcm_s16le '" +
                  (dir / "m.mov").string() + "'");
        movie = Movie::open(dir / "m.mov");
    }
    std::unique_ptr<MoviePlayback> play(TimeValue start, double rate) {
        return std::make_unique<MoviePlayback>(
            *movie, start, rate,
            [this](const Frame& f, TimeValue t) {
                std::lock_guard lock(got.mutex);
                got.times.push_back(t);
                got.red.push_back(test::channelMean(f, 2));
            },
            [this] {
                std::lock_guard lock(got.mutex);
                got.ended = true;
                got.changed.notify_all();
            });
    }
    bool waitForEnd() {
        std::unique_lock lock(got.mutex);
        return got.changed.wait_for(lock, std::chrono::seconds(20), [&] { return got.ended; });
    }

    test::TempFolder dir;
    std::shared_ptr<Movie> movie;
    Received got;
};

TEST_F(MoviePlaying, HandsOutEveryPictureFromTheStartInOrderAndEnds) {
    // At half speed each of the ten pictures is due for 200 ms: a busy machine, even under
    // ThreadSanitizer, drops some at most (at four times the speed, 25 ms each, it dropped six).
    const TimeValue start = movie->secondsToTime(1.0);
    auto playback = play(start, 0.5);
    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(playback->hasSound()); // sound plays at its own speed only
    std::lock_guard lock(got.mutex);
    ASSERT_FALSE(got.times.empty());
    EXPECT_EQ(got.times.front(), start);
    EXPECT_TRUE(std::adjacent_find(got.times.begin(), got.times.end(), std::greater_equal<>()) ==
                got.times.end())
        << "not one picture a time, in time order";
    // Late pictures are dropped, not all of them; those handed out are at their own times.
    EXPECT_LE(got.times.size(), 10u);
    EXPECT_GE(got.times.size(), 5u);
    const TimeValue each = movie->secondsToTime(0.1);
    for (TimeValue t : got.times) {
        EXPECT_EQ(t % each, 0) << t;
    }
    EXPECT_EQ(playback->currentTime(), movie->duration());
    // The picture handed out at a time is the one the movie shows there.
    EXPECT_NEAR(got.red.front(), test::channelMean(*movie->frameAt(start), 2), 0.5);
}

TEST_F(MoviePlaying, ShowsTheFirstPictureEvenWhenItsTimePassedWhileTheDecoderOpened) {
    // At this rate a picture lasts 0.1 ms, far less than opening the decoder takes.
    const TimeValue start = movie->secondsToTime(0.5);
    auto playback = play(start, 1000.0);
    ASSERT_TRUE(waitForEnd());
    std::lock_guard lock(got.mutex);
    ASSERT_FALSE(got.times.empty());
    EXPECT_EQ(got.times.front(), start);
}

TEST_F(MoviePlaying, PlaysSoundThroughPulseAudio) {
    REQUIRE_SOUND_SERVER();
    // What the session's default output plays, heard through its monitor.
    soundtest::Collector heard(1);
    platform::pulse::SoundRecorder recorder({"tw_play.monitor", 48000, 1}, heard.Sink());
    const std::size_t before = soundtest::StartWhenFlowing(recorder, heard);
    auto playback = play(movie->secondsToTime(1.0), 1.0);
    EXPECT_TRUE(playback->hasSound());
    ASSERT_TRUE(waitForEnd());
    // The output's monitor hears what was played after the server's own delay: the second of tone is
    // listened for until most of it was heard.
    const int tenths = soundtest::ListenForTone(heard, before, 48000, 1000, 7);
    recorder.Stop();
    EXPECT_GE(tenths, 7) << "the movie's second of tone was heard for " << tenths << " tenths";
}

TEST_F(MoviePlaying, StopsWhenDestroyed) {
    auto playback = play(0, 1.0);
    playback.reset();
    std::lock_guard lock(got.mutex);
    EXPECT_FALSE(got.ended);
}

} // namespace
} // namespace tillowen::movie
