/*
 * Maps chunks of 16-bit input onto the recording's time line. Start and Stop fix its ends in
 * steady-clock time. Each Take works out how many frames to skip, how much silence goes before the
 * first sound, and how many frames fit before the stop. Bytes of a partial frame wait in pending_
 * for the next chunk.
 */
#include "RecordTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::pulse::detail {

RecordTimeline::RecordTimeline(std::uint32_t rate, std::uint32_t channels)
    : rate_(rate), channels_(channels), frameBytes_(channels * sizeof(std::int16_t)) {}

void RecordTimeline::Start(Clock::time_point at) {
    // A Start after Stop is ignored.
    if (!started_ && !stopping_) {
        started_ = true;
        startAt_ = at;
    }
}

void RecordTimeline::Stop(Clock::time_point at) {
    if (stopping_) {
        return;
    }
    stopping_ = true;
    if (started_) {
        // At 48000 Hz, a stop 2.5 s after Start gives 120000 frames; a stop before Start gives 0.
        target_ = static_cast<std::uint64_t>(std::max<std::int64_t>(0, FramesIn(at - startAt_)));
    }
}

std::span<const std::int16_t> RecordTimeline::Take(const std::uint8_t* data, std::size_t bytes,
                                                   Clock::time_point at) {
    if (!started_ || Complete()) {
        pending_.clear();
        return {};
    }
    if (data) {
        pending_.insert(pending_.end(), data, data + bytes);
    } else {
        pending_.resize(pending_.size() + bytes, 0);
    }
    const std::uint64_t whole = pending_.size() / frameBytes_;
    if (whole == 0) {
        return {};
    }
    std::uint64_t silence = 0; // before the first sound, for the time the input took
    std::uint64_t skip = 0;    // captured before the recording began
    // Only the first sound is placed by its capture time; later chunks follow it frame by frame.
    // At 48000 Hz, a chunk captured 10 ms after Start gets 480 frames of silence, and one captured
    // 10 ms before Start has 480 frames skipped.
    if (!placed_) {
        const std::int64_t offset = FramesIn(at - startAt_);
        if (offset >= 0) {
            silence = static_cast<std::uint64_t>(offset);
        } else {
            skip = std::min<std::uint64_t>(whole, static_cast<std::uint64_t>(-offset));
        }
    }
    std::uint64_t keep = whole - skip;
    if (stopping_) {
        const std::uint64_t room = target_ > queued_ ? target_ - queued_ : 0;
        if (!placed_ && keep > 0 && silence >= room) {
            afterStop_ = true; // nothing the input sent belongs to the recording
            silence = keep = 0;
        }
        silence = std::min(silence, room);
        // With room 100, silence 30 and keep 200, the result is 30 frames of silence and 70 frames
        // kept.
        keep = std::min(keep, room - silence);
    }
    if (keep > 0) {
        placed_ = true;
    }
    samples_.assign(static_cast<std::size_t>(silence + keep) * channels_, 0);
    if (keep > 0) {
        std::memcpy(samples_.data() + silence * channels_, pending_.data() + skip * frameBytes_,
                    static_cast<std::size_t>(keep) * frameBytes_);
    }
    // Skipped and clipped frames leave pending_ too; only a partial frame's bytes stay.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(whole * frameBytes_));
    return samples_;
}

std::int64_t RecordTimeline::FramesIn(Clock::duration d) const {
    return std::llround(std::chrono::duration<double>(d).count() * rate_);
}

} // namespace platform::pulse::detail
