#include "PlaybackSound.h"

#include "Ffmpeg.h"
#include "MovieError.h"
#include "SoundRenderOutput.h"
#include "Track.h"

#include <pulse/error.h>
#include <pulse/simple.h>

namespace tillowen::movie {

struct PulseStream {
    struct Deleter {
        void operator()(pa_simple* s) const { pa_simple_free(s); }
    };
    std::unique_ptr<pa_simple, Deleter> handle;
};

PlaybackSound::PlaybackSound(const Track& track, TimeValue start)
    : source_(std::make_unique<SoundRenderOutput>(track, start)) {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = static_cast<std::uint32_t>(source_->sampleRate());
    spec.channels = static_cast<std::uint8_t>(source_->channels());
    // A short buffer, so that stopping is heard at once.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(100'000, &spec));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple* s = pa_simple_new(nullptr, "Tillowen", PA_STREAM_PLAYBACK, nullptr, "Movie", &spec, nullptr,
                                 &attr, &error);
    if (!s) {
        source_.reset();
        return; // no sound server: play pictures only
    }
    stream_ = std::make_unique<PulseStream>();
    stream_->handle.reset(s);
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

PlaybackSound::~PlaybackSound() {
    thread_.request_stop();
    if (thread_.joinable()) {
        thread_.join();
    }
    if (stream_) {
        int error = 0;
        pa_simple_flush(stream_->handle.get(), &error);
    }
}

void PlaybackSound::run(std::stop_token stop) {
    ff::PacketPtr packet = ff::makePacket();
    try {
        // Each write blocks for at most the stream's short buffer, so a stop is seen quickly.
        while (!stop.stop_requested() && source_->next(packet.get())) {
            int error = 0;
            if (pa_simple_write(stream_->handle.get(), packet->data, static_cast<std::size_t>(packet->size),
                                &error) < 0) {
                return;
            }
        }
        int error = 0;
        if (!stop.stop_requested()) {
            pa_simple_drain(stream_->handle.get(), &error);
        }
    } catch (const MovieError&) {
        // Sound that cannot be decoded stays silent; the pictures go on.
    }
}

} // namespace tillowen::movie
