/*
 * Opens a playback stream to the default output on a PulseConnection, then feeds it PCM, drains it
 * and ends it. The constructor returns only once the server reports the stream ready. Write, Drain
 * and Close each wait through the connection's RunUntil with the caller's deadline and interrupt.
 * Each wait's condition also checks Failed, so a stream the server drops ends the wait at once.
 */
#include "PlaybackStream.h"

#include "../SoundError.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace platform::pulse::detail {

PlaybackStream::PlaybackStream(PulseConnection& connection, const char* name, const pa_sample_spec& spec,
                               std::chrono::microseconds latency, Clock::time_point deadline,
                               const Interrupt& interrupt)
    : connection_(connection) {
    // The WAVEEX map assigns positions for the given channel count. A count it cannot map, or an
    // invalid spec, is refused before anything reaches the server.
    pa_channel_map map{};
    if (!pa_sample_spec_valid(&spec) ||
        !pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_WAVEEX)) {
        throw SoundError("Cannot play " + std::to_string(spec.channels) + " channels at " +
                         std::to_string(spec.rate) + " Hz.");
    }
    frameBytes_ = pa_frame_size(&spec);
    stream_.reset(pa_stream_new(connection_.Context(), name, &spec, &map));
    if (!stream_) {
        throw SoundError("Cannot make a playback stream: " + connection_.LastError());
    }
    // A value of -1 in each field leaves that field to the server.
    pa_buffer_attr attr{};
    attr.maxlength = attr.tlength = attr.prebuf = attr.minreq = attr.fragsize =
        static_cast<std::uint32_t>(-1);
    pa_stream_flags_t flags = PA_STREAM_NOFLAGS;
    // The target buffer length in bytes: 50 ms at 44100 Hz, 16-bit stereo, is 2205 frames of 4
    // bytes, which is 8820 bytes.
    if (latency.count() > 0) {
        attr.tlength =
            static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(latency.count()), &spec));
        flags = PA_STREAM_ADJUST_LATENCY;
    }
    if (pa_stream_connect_playback(stream_.get(), nullptr, &attr, flags, nullptr, nullptr) < 0) {
        throw SoundError("Cannot play sound: " + connection_.LastError());
    }
    pa_stream* s = stream_.get();
    const bool settled = connection_.RunUntil(
        [this, s] { return pa_stream_get_state(s) == PA_STREAM_READY || Failed(); }, deadline, interrupt);
    if (!settled) {
        throw SoundError("Cannot play sound: the sound server did not answer in time.");
    }
    if (Failed()) {
        throw SoundError("Cannot play sound: " + connection_.LastError());
    }
}

bool PlaybackStream::Failed() const {
    return !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_.get()));
}

bool PlaybackStream::Write(std::span<const std::uint8_t> bytes, Clock::time_point deadline,
                           const Interrupt& interrupt) {
    pa_stream* s = stream_.get();
    std::size_t offset = 0;
    // Only whole frames are sent: 10 bytes with 4-byte frames send 8.
    const std::size_t whole = bytes.size() - bytes.size() % frameBytes_;
    while (offset < whole) {
        // Waits for room for at least one frame, so every pass below writes one frame or more.
        if (!connection_.RunUntil([&] { return pa_stream_writable_size(s) >= frameBytes_ || Failed(); },
                                  deadline, interrupt) ||
            Failed()) {
            return false;
        }
        std::size_t n = std::min(pa_stream_writable_size(s), whole - offset);
        // Room and remainder are both at least one frame here, so rounding down to whole frames
        // never gives zero.
        n -= n % frameBytes_;
        if (pa_stream_write(s, bytes.data() + offset, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            return false;
        }
        offset += n;
    }
    return true;
}

void PlaybackStream::Drain(Clock::time_point deadline, const Interrupt& interrupt) {
    // A null operation means the drain could not be requested, so there is nothing to wait on.
    const OperationPtr drain(pa_stream_drain(stream_.get(), nullptr, nullptr));
    if (drain) {
        connection_.RunUntil([&] { return OperationDone(drain) || Failed(); }, deadline, interrupt);
    }
}

void PlaybackStream::Close(Clock::time_point deadline, const Interrupt& interrupt) {
    pa_stream* s = stream_.get();
    if (Failed() || pa_stream_disconnect(s) < 0) {
        return; // already gone from the server
    }
    // Waits for the state to leave the good ones, which the disconnect brings about.
    connection_.RunUntil([s] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(s)); }, deadline, interrupt);
}

} // namespace platform::pulse::detail
