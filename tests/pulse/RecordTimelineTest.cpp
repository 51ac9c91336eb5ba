// Where the sound read from an input lands on a recording's time line, with sound whose every
// sample tells when it was captured: at 1000 frames a second, the sample captured at t ms holds
// 1000 + t, and silence holds 0.

#include "detail/RecordTimeline.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using platform::pulse::detail::RecordTimeline;
using Clock = RecordTimeline::Clock;
using std::chrono::milliseconds;

namespace {

struct Block {
    int atMs;   // capture time of its first frame, from time zero
    int frames; // 0: the next block is read in the same call as this one's missing part
    bool hole = false;
};

struct TimelineCase {
    const char* name;
    std::vector<Block> blocks;
    std::optional<int> stopMs; // the stop comes before the blocks are read
    std::vector<int> expected; // -1: silence; else the capture time in ms of the frame
    bool firstSoundAfterStop = false;
    bool complete = false;
};

std::vector<std::int16_t> Frames(const Block& b) {
    std::vector<std::int16_t> out;
    for (int i = 0; i < b.frames; ++i) {
        out.push_back(b.hole ? 0 : static_cast<std::int16_t>(1000 + b.atMs + i));
    }
    return out;
}

std::vector<int> Span(int fromMs, int frames) {
    std::vector<int> out;
    for (int i = 0; i < frames; ++i) {
        out.push_back(fromMs + i);
    }
    return out;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<int> Silence(int frames) {
    return std::vector<int>(static_cast<std::size_t>(frames), -1);
}

class Timeline : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(Timeline, PlacesTheSoundByItsCaptureTime) {
    const auto& c = GetParam();
    RecordTimeline timeline(1000, 1);
    const auto zero = Clock::now();
    timeline.Start(zero);
    if (c.stopMs) {
        timeline.Stop(zero + milliseconds(*c.stopMs));
    }
    std::vector<int> got;
    for (const auto& b : c.blocks) {
        const auto samples = Frames(b);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
        const auto frames = timeline.Take(b.hole ? nullptr : bytes, samples.size() * sizeof(std::int16_t),
                                          zero + milliseconds(b.atMs));
        for (const auto s : frames) {
            got.push_back(s == 0 ? -1 : s - 1000);
        }
        timeline.Queued(frames.size());
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(timeline.FirstSoundAfterStop(), c.firstSoundAfterStop);
    EXPECT_EQ(timeline.Complete(), c.complete);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, Timeline,
    ::testing::Values(
        // The first block read after the start was captured wholly before it: nothing of it.
        TimelineCase{"WhollyBeforeTheStart", {{-100, 20}, {-80, 100}}, {}, Span(0, 20)},
        TimelineCase{"StraddlesTheStart", {{-5, 20}, {15, 10}}, {}, Span(0, 25)},
        // The input was slow to send its first sound: silence for the time it took.
        TimelineCase{"SlowInput", {{30, 20}}, {}, Silence(30) + Span(30, 20)},
        TimelineCase{
            "AHoleIsSilence", {{0, 10}, {10, 5, true}, {15, 5}}, {}, Span(0, 10) + Silence(5) + Span(15, 5)},
        // After the stop, only what was captured before it.
        TimelineCase{"CutAtTheStop", {{0, 40}, {40, 40}}, 50, Span(0, 50), false, true},
        TimelineCase{
            "FirstSoundLateButBeforeTheStop", {{30, 40}}, 50, Silence(30) + Span(30, 20), false, true},
        TimelineCase{"BeforeTheStartThenAfterTheStop", {{-100, 20}, {60, 20}}, 50, {}, true, true},
        TimelineCase{"FirstSoundAfterTheStop", {{60, 20}}, 50, {}, true, true},
        TimelineCase{"NotYetAllBeforeTheStop", {{0, 20}}, 50, Span(0, 20), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Timeline, NothingBeforeStartNorAfterTheRecordingIsComplete) {
    RecordTimeline timeline(1000, 2);
    const std::vector<std::int16_t> stereo(2 * 30, 7);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stereo.data());
    const auto zero = Clock::now();
    EXPECT_TRUE(timeline.Take(bytes, stereo.size() * 2, zero).empty());
    timeline.Start(zero);
    timeline.Stop(zero + milliseconds(10));
    const auto first = timeline.Take(bytes, stereo.size() * 2, zero);
    EXPECT_EQ(first.size(), 2u * 10);
    timeline.Queued(first.size() / 2);
    EXPECT_TRUE(timeline.Complete());
    EXPECT_TRUE(timeline.Take(bytes, stereo.size() * 2, zero + milliseconds(10)).empty());
}

// Bytes of a frame that is not complete wait for the rest.
TEST(Timeline, AFrameSplitAcrossReadsIsKeptWhole) {
    RecordTimeline timeline(1000, 2);
    const std::vector<std::int16_t> stereo{11, 12, 21, 22};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stereo.data());
    const auto zero = Clock::now();
    timeline.Start(zero);
    EXPECT_TRUE(timeline.Take(bytes, 3, zero).empty());
    const auto frames = timeline.Take(bytes + 3, 5, zero);
    EXPECT_EQ(std::vector<std::int16_t>(frames.begin(), frames.end()), stereo);
}

} // namespace
