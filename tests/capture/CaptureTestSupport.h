#pragma once
// Helpers of the capture tests: shell commands, decoding a movie's sound with ffmpeg, the power of
// one frequency in it, and waiting while the event loop runs.

#include "tests/support/CommandOutput.h"
#include "tests/support/WaitFor.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/App.h"

namespace capturetest {

// Output of a shell command (stdout only).
inline std::string Shell(const std::string& command) {
    return testsupport::CommandOutput(command);
}

// One field of the first sound stream, as ffprobe prints it ("48000", "2.000000").
inline std::string ProbeAudio(const std::filesystem::path& file, const std::string& entry) {
    std::string s = Shell("ffprobe -v error -select_streams a:0 -show_entries stream=" + entry +
                          " -of csv=p=0 '" + file.string() + "'");
    while (!s.empty() && (s.back() == '\n' || s.back() == ',')) {
        s.pop_back();
    }
    return s;
}

inline double ProbeDuration(const std::filesystem::path& file, const char* stream) {
    return std::atof(Shell(std::string("ffprobe -v error -select_streams ") + stream +
                           " -show_entries stream=duration -of csv=p=0 '" + file.string() + "'")
                         .c_str());
}

// The first sound stream of a movie, mixed to mono at `rate`.
inline std::vector<std::int16_t> DecodeSound(const std::filesystem::path& file, int rate) {
    const std::string pcm = Shell("ffmpeg -v error -i '" + file.string() + "' -map 0:a:0 -ac 1 -ar " +
                                  std::to_string(rate) + " -f s16le -");
    std::vector<std::int16_t> s(pcm.size() / 2);
    std::memcpy(s.data(), pcm.data(), s.size() * 2);
    return s;
}

// Goertzel: the power of one frequency in the samples.
inline double Power(const std::vector<std::int16_t>& s, double frequency, int rate) {
    const double w = 2 * std::numbers::pi * frequency / rate;
    const double c = 2 * std::cos(w);
    double p1 = 0, p2 = 0;
    for (std::int16_t v : s) {
        const double p0 = v + c * p1 - p2;
        p2 = p1;
        p1 = p0;
    }
    return p1 * p1 + p2 * p2 - c * p1 * p2;
}

// True when 440 Hz stands far above its neighbours and octaves.
inline bool PeaksAt440(const std::vector<std::int16_t>& s, int rate) {
    const double at = Power(s, 440, rate);
    for (double f : {220.0, 330.0, 400.0, 480.0, 550.0, 660.0, 880.0}) {
        if (at < 100 * Power(s, f, rate)) {
            return false;
        }
    }
    return at > 0;
}

using testsupport::WaitFor;

// Runs the event loop for a while, so that windows are mapped and drawn.
inline void Settle(int milliseconds = 300) {
    testsupport::Pump(milliseconds);
}

} // namespace capturetest
