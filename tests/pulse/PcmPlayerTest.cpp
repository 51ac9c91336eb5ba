// Playing a stream of sound into the test session's default output tw_play, checked by recording
// its monitor.

#include "PcmPlayer.h"
#include "SoundError.h"
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <numbers>

using namespace platform::pulse;

namespace {

// An endless sine tone, made a block at a time as the player asks, the same in every channel.
class Tone {
public:
    Tone(std::uint32_t rate, std::uint32_t channels, double frequency)
        : rate_(rate), channels_(channels), frequency_(frequency) {}

    PcmSource Source() {
        return [this](std::vector<std::int16_t>& samples) {
            ++calls_;
            samples.clear();
            for (int i = 0; i < 1024; ++i, ++frame_) {
                const double v = 0.5 * std::sin(2 * std::numbers::pi * frequency_ * double(frame_) / rate_);
                samples.insert(samples.end(), channels_, static_cast<std::int16_t>(std::lround(v * 32767)));
            }
            return true;
        };
    }
    int Calls() const { return calls_.load(); }

private:
    const std::uint32_t rate_, channels_;
    const double frequency_;
    std::uint64_t frame_ = 0;
    std::atomic<int> calls_{0};
};

} // namespace

TEST(PcmPlayer, PlaysWhatTheSourceMakesAndFallsSilentWhenDestroyed) {
    REQUIRE_SOUND_SERVER();
    struct Case {
        std::uint32_t rate, channels;
    };
    for (const Case c : {Case{48000, 2}, Case{22050, 1}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        soundtest::Collector collector(1);
        SoundRecorder recorder({"tw_play.monitor", 48000, 1}, collector.Sink());
        const std::size_t before = soundtest::StartWhenFlowing(recorder, collector);
        Tone tone(c.rate, c.channels, 1000);
        auto player = std::make_unique<PcmPlayer>(c.rate, c.channels, tone.Source());
        const int heard = soundtest::ListenForTone(collector, before, 48000, 1000, 3);
        ASSERT_GE(heard, 3) << "the tone was heard for " << heard << " tenths";
        const double power = soundtest::Power(collector.SamplesFrom(before), 1, 0, 48000, 1000);
        player.reset();
        const std::size_t cut = collector.Frames();
        const int calls = tone.Calls();
        // What the stream's short buffer held may still be heard after the destruction, then the
        // output falls silent: half a second in a row without the tone.
        int quiet = 0;
        const bool silent =
            soundtest::ListenUntil(collector, cut, 48000, [&](const std::vector<std::int16_t>& s) {
                quiet = 0;
                for (const bool q : soundtest::Tenths(s, 48000, [&](const auto& part) {
                         return soundtest::Power(part, 1, 0, 48000, 1000) < power / 1000;
                     })) {
                    quiet = q ? quiet + 1 : 0;
                }
                return quiet >= 5;
            });
        recorder.Stop();
        EXPECT_TRUE(silent) << "still heard the tone ten seconds after the player was destroyed";
        // The source is left alone once the player is gone.
        EXPECT_EQ(tone.Calls(), calls);
    }
}

TEST(PcmPlayer, PlaysOutASourceThatEndsOrFails) {
    REQUIRE_SOUND_SERVER();
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "fails" : "ends");
        soundtest::Collector collector(1);
        SoundRecorder recorder({"tw_play.monitor", 48000, 1}, collector.Sink());
        const std::size_t before = soundtest::StartWhenFlowing(recorder, collector);
        Tone tone(48000, 1, 1000);
        int blocks = 0;
        // A fifth of a second of tone, then the end (or an error).
        PcmPlayer player(48000, 1, [&, source = tone.Source()](std::vector<std::int16_t>& samples) {
            if (++blocks > 10) {
                if (fails) {
                    throw std::runtime_error("the source broke");
                }
                return false;
            }
            return source(samples);
        });
        // What came before the end is played: the fifth of a second, two tenths at least.
        const int heard = soundtest::ListenForTone(collector, before, 48000, 1000, 2);
        recorder.Stop();
        EXPECT_GE(heard, 2) << "the tone was heard for " << heard << " tenths";
    }
}

TEST(PcmPlayer, RefusesAFormatItCannotPlay) {
    REQUIRE_SOUND_SERVER();
    struct Case {
        std::uint32_t rate, channels;
    };
    for (const Case c : {Case{48000, 0}, Case{48000, 99}, Case{0, 2}, Case{10'000'000, 2}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        try {
            PcmPlayer player(c.rate, c.channels, [](auto&) { return false; });
            ADD_FAILURE() << "played a format the server cannot take";
        } catch (const SoundError& e) {
            EXPECT_NE(std::string(e.what()).find("Cannot play"), std::string::npos) << e.what();
        }
    }
}
