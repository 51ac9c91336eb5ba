// Playing into the test session's default output tw_play, checked by recording its monitor.

#include "SoundPlayer.h"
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
        recorder.Start();
        player.Play();
        ASSERT_TRUE(collector.WaitForFrames(48000));
        recorder.Stop();

        soundtest::ExpectTone(collector.Samples(), 48000, 1000);
    }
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
