#pragma once
// Helpers of the sound tests: a sink that collects what a recorder hands it, a tone detector and a
// listener that waits until it heard a tone, WAV bytes made on the spot, and a guard for tests that
// need the test session's sound server.

#include "SoundRecorder.h"
#include "SoundServer.h"

#include "tests/support/CommandOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace soundtest {

#define REQUIRE_SOUND_SERVER()                                                                               \
    do {                                                                                                     \
        if (!platform::pulse::SoundServer::Reachable()) {                                                    \
            GTEST_SKIP() << "no sound server (run under scripts/test-session)";                              \
        }                                                                                                    \
    } while (0)

// Collects the samples a recorder delivers; tests wait on it for an amount of sound.
class Collector {
public:
    explicit Collector(std::uint32_t channels) : channels_(channels) {}

    platform::pulse::SoundSink Sink() {
        return [this](std::span<const std::int16_t> s) {
            std::lock_guard lock(mutex_);
            EXPECT_EQ(s.size() % channels_, 0u) << "a partial frame reached the sink";
            samples_.insert(samples_.end(), s.begin(), s.end());
            arrived_.notify_all();
        };
    }

    // Waits until at least `frames` frames arrived; false after a generous time without them.
    bool WaitForFrames(std::size_t frames) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return samples_.size() >= frames * channels_; });
    }

    std::vector<std::int16_t> Samples() {
        std::lock_guard lock(mutex_);
        return samples_;
    }
    // The frames from `first` on.
    std::vector<std::int16_t> SamplesFrom(std::size_t first) {
        std::lock_guard lock(mutex_);
        const auto from = std::min(samples_.size(), first * channels_);
        return {samples_.begin() + std::ptrdiff_t(from), samples_.end()};
    }
    std::size_t Frames() {
        std::lock_guard lock(mutex_);
        return samples_.size() / channels_;
    }

private:
    const std::uint32_t channels_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::int16_t> samples_;
};

// Starts the recorder and waits until its input sends sound (which an input may take a while
// to do after it opened); returns the frames the sink had by then, silence before the first sound
// included. Sound played from now on lands after them.
inline std::size_t StartWhenFlowing(platform::pulse::SoundRecorder& recorder, Collector& collector) {
    recorder.Start();
    EXPECT_TRUE(collector.WaitForFrames(1)) << "the input sent no sound";
    return collector.Frames();
}

// The streams that play into one output of the test session's server, as the server lists them;
// -1 when it has no such output.
inline int StreamsPlayingInto(const std::string& sink) {
    // "pactl list short" prints one line per item: its index, then its output's name (sinks) or
    // its output's index (sink inputs), separated by tabs.
    const auto rows = [](const std::string& what) {
        std::vector<std::pair<std::string, std::string>> out;
        std::istringstream in(testsupport::CommandOutput("pactl list short " + what));
        std::string index, second, rest;
        while (std::getline(in, index, '\t') && std::getline(in, second, '\t') && std::getline(in, rest)) {
            out.emplace_back(index, second);
        }
        return out;
    };
    std::string sinkIndex;
    for (const auto& [index, name] : rows("sinks")) {
        if (name == sink) {
            sinkIndex = index;
        }
    }
    if (sinkIndex.empty()) {
        return -1;
    }
    int n = 0;
    for (const auto& [index, onSink] : rows("sink-inputs")) {
        n += onSink == sinkIndex;
    }
    return n;
}

// Power of one frequency in one channel of interleaved samples (Goertzel), per sample.
inline double Power(const std::vector<std::int16_t>& samples, std::uint32_t channels, std::uint32_t channel,
                    double rate, double frequency) {
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    double s1 = 0, s2 = 0;
    std::size_t n = 0;
    for (std::size_t i = channel; i < samples.size(); i += channels, ++n) {
        const double s0 = samples[i] / 32768.0 + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    if (n == 0) {
        return 0;
    }
    return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (double(n) * double(n));
}

// Whether mono samples recorded at `rate` carry a clear tone of `frequency`: loud, and far above the
// frequencies around it and the session's 440 Hz sine.
inline bool ClearTone(const std::vector<std::int16_t>& samples, double rate, double frequency) {
    const double tone = Power(samples, 1, 0, rate, frequency);
    return tone > 1e-4 &&
           std::ranges::all_of(std::array{0.7 * frequency, 1.3 * frequency, 440.0},
                               [&](double other) { return tone > 100 * Power(samples, 1, 0, rate, other); });
}

// The tenths of a second of mono samples at `rate` that `holds`, a test of one tenth's samples.
template <class Holds>
std::vector<bool> Tenths(const std::vector<std::int16_t>& samples, double rate, Holds holds) {
    const auto tenth = static_cast<std::ptrdiff_t>(rate / 10);
    std::vector<bool> out;
    for (std::ptrdiff_t at = 0; at + tenth <= std::ssize(samples); at += tenth) {
        out.push_back(holds(std::vector<std::int16_t>(samples.begin() + at, samples.begin() + at + tenth)));
    }
    return out;
}

// The tenths of a second of mono samples at `rate` in which a tone of `frequency` sounds clearly.
// Counted tenth by tenth, a tone the server played late or broken up (a busy machine) counts for
// what of it was played.
inline int TenthsWithTone(const std::vector<std::int16_t>& samples, double rate, double frequency) {
    const auto tenths =
        Tenths(samples, rate, [&](const auto& part) { return ClearTone(part, rate, frequency); });
    return static_cast<int>(std::ranges::count(tenths, true));
}

// Listens to what a collector of mono samples at `rate` gets from frame `from` on, a tenth of a
// second more at a time, until `enough` says of the samples so far that they are enough, ten
// seconds at most; returns its last answer. An output's monitor hears what was played after the
// server's own delay, longer on a busy machine (seconds under ThreadSanitizer): a test listens until
// it hears what it waits for, never for a fixed time after the playing started.
template <class Enough> bool ListenUntil(Collector& collector, std::size_t from, double rate, Enough enough) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!enough(collector.SamplesFrom(from))) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        collector.WaitForFrames(collector.Frames() + static_cast<std::size_t>(rate / 10));
    }
    return true;
}

// Listens (as ListenUntil) until `tenths` tenths of a second with a clear tone of `frequency` were
// heard; returns how many were.
inline int ListenForTone(Collector& collector, std::size_t from, double rate, double frequency, int tenths) {
    int heard = 0;
    ListenUntil(collector, from, rate, [&](const std::vector<std::int16_t>& samples) {
        return (heard = TenthsWithTone(samples, rate, frequency)) >= tenths;
    });
    return heard;
}

// A WAV file holding a sine tone, 8-bit unsigned or 16-bit signed, the same in every channel.
inline std::vector<std::uint8_t> ToneWav(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits,
                                         double frequency, double seconds) {
    const auto frames = static_cast<std::uint32_t>(rate * seconds);
    const std::uint32_t dataBytes = frames * channels * (bits / 8);
    std::vector<std::uint8_t> out;
    const auto u16 = [&](std::uint32_t v) {
        out.push_back(v & 0xFF);
        out.push_back(v >> 8 & 0xFF);
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.reserve(44 + dataBytes);
    const auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<std::uint8_t>(t[i]));
        }
    };
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * (bits / 8));
    u16(channels * (bits / 8));
    u16(bits);
    tag("data");
    u32(dataBytes);
    for (std::uint32_t f = 0; f < frames; ++f) {
        const double v = 0.5 * std::sin(2 * std::numbers::pi * frequency * f / rate);
        for (std::uint16_t c = 0; c < channels; ++c) {
            if (bits == 8) {
                out.push_back(static_cast<std::uint8_t>(128 + std::lround(v * 127)));
            } else {
                u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))));
            }
        }
    }
    return out;
}

} // namespace soundtest
