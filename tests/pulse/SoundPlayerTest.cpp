// Playing into the test session's default output tw_play, checked by recording its monitor.

#include "SoundPlayer.h"
#include "PlayStreamEvents.h"
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform::pulse;

TEST(SoundPlayer, PlaysTheFileOnTheDefaultOutput) {
    REQUIRE_SOUND_SERVER();
    struct Case {
        std::uint32_t rate;
        std::uint16_t channels, bits;
    };
    for (const Case c : {Case{44100, 2, 16}, Case{22050, 1, 8}}) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits");
        SoundPlayer player(WavSound::Parse(soundtest::ToneWav(c.rate, c.channels, c.bits, 1000, 0.4)));
        soundtest::Collector collector(1);
        SoundRecorder recorder({"tw_play.monitor", 48000, 1}, collector.Sink());
        const std::size_t before = soundtest::StartWhenFlowing(recorder, collector);
        player.Play();
        // The 0.4 seconds of tone: three tenths at least, however late the monitor hears them.
        const int heard = soundtest::ListenForTone(collector, before, 48000, 1000, 3);
        recorder.Stop();
        EXPECT_GE(heard, 3) << "the file's tone was heard for " << heard << " tenths";
    }
}

// The output must be free to go idle (and a real device to suspend) while the program waits
// between recordings: each sound's stream leaves the server once it has played, also when the
// same player plays again on its open connection.
TEST(SoundPlayer, ItsStreamLeavesTheServerOnceTheSoundHasPlayed) {
    REQUIRE_SOUND_SERVER();
    ASSERT_EQ(soundtest::StreamsPlayingInto("tw_play"), 0);
    soundtest::PlayStreamEvents events;
    ASSERT_TRUE(events.Ready());
    SoundPlayer player(WavSound::Parse(soundtest::ToneWav(44100, 2, 16, 1000, 0.3)));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("sound " + std::to_string(round));
        player.Play();
        const auto stream = events.NextNew(std::chrono::seconds(10));
        ASSERT_GE(stream, 0) << "the sound did not play";
        EXPECT_TRUE(events.Removed(stream, std::chrono::seconds(10)))
            << "the stream stayed on the server after the sound";
    }
    EXPECT_EQ(soundtest::StreamsPlayingInto("tw_play"), 0);
}

TEST(SoundPlayer, PlayingAgainAndQuittingWhilePlayingAreSafe) {
    REQUIRE_SOUND_SERVER();
    SoundPlayer player(WavSound::Parse(soundtest::ToneWav(48000, 2, 16, 660, 2.0)));
    for (int i = 0; i < 5; ++i) {
        player.Play(); // each restarts the sound
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player.Play();
    // Destroyed while playing: the sound is cut and the worker ends.
}
