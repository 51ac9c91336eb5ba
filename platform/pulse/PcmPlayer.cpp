#include "PcmPlayer.h"

#include "SoundError.h"
#include "detail/PlaybackStream.h"
#include "detail/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <exception>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace platform::pulse {

using detail::Clock;
using detail::PlaybackStream;
using detail::PulseConnection;

class PcmPlayer::Worker {
public:
    Worker(std::uint32_t rate, std::uint32_t channels, PcmSource source, std::chrono::milliseconds timeout)
        : source_(std::move(source)), connection_("Tillowen") {
        if (channels == 0 || channels > PA_CHANNELS_MAX) {
            throw SoundError("Cannot play " + std::to_string(channels) + " channels.");
        }
        const auto deadline = Clock::now() + timeout;
        connection_.Connect(timeout);
        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_S16NE; // as the source hands over native int16_t
        spec.rate = rate;
        spec.channels = static_cast<std::uint8_t>(channels);
        stream_.emplace(connection_, "Playback", spec, kLatency, deadline);
        thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    }

private:
    void Run(std::stop_token stop) {
        std::stop_callback wake(stop, [this] { PulseConnection::Wakeup(connection_.Loop()); });
        const detail::Interrupt stopped = [&stop] { return stop.stop_requested(); };
        const auto forever = Clock::time_point::max();
        std::vector<std::int16_t> samples;
        try {
            while (!stop.stop_requested() && source_(samples)) {
                const std::span bytes(reinterpret_cast<const std::uint8_t*>(samples.data()),
                                      samples.size() * sizeof(std::int16_t));
                if (!stream_->Write(bytes, forever, stopped)) {
                    return; // stopped, or the server went away: silence
                }
            }
        } catch (const std::exception&) {
            // A source that fails ends the sound early; what it gave before still plays.
        }
        stream_->Drain(forever, stopped); // let the end play out until stopped
    }

    const PcmSource source_;
    PulseConnection connection_; // used by the constructor, then by the worker thread alone
    std::optional<PlaybackStream> stream_;
    std::jthread thread_; // last: starts when everything it uses exists
};

PcmPlayer::PcmPlayer(std::uint32_t rate, std::uint32_t channels, PcmSource source,
                     std::chrono::milliseconds timeout)
    : worker_(std::make_unique<Worker>(rate, channels, std::move(source), timeout)) {}

PcmPlayer::~PcmPlayer() = default;

} // namespace platform::pulse
