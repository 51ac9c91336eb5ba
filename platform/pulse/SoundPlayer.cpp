#include "SoundPlayer.h"

#include "SoundError.h"
#include "common/Guarded.h"
#include "detail/PlaybackStream.h"
#include "detail/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <optional>
#include <thread>

namespace platform::pulse {

using detail::Clock;
using detail::PlaybackStream;
using detail::PulseConnection;

namespace {

constexpr std::chrono::milliseconds kConnectTimeout{1500};
constexpr std::chrono::milliseconds kGrace{2000}; // beyond the sound's own length, for the server
constexpr std::chrono::milliseconds kCloseTimeout{1000};

struct Requests {
    unsigned count = 0;          // Play calls so far
    pa_mainloop* loop = nullptr; // the worker's loop while it has one, to wake it
};

} // namespace

// Plays on its own thread; each Play call is one more request, and a newer request ends the one
// that plays.
class SoundPlayer::Worker {
public:
    explicit Worker(WavSound sound) : sound_(std::move(sound)) {
        thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    }

    ~Worker() {
        thread_.request_stop();
        PulseConnection::Wakeup(requests_.Lock()->loop);
    }

    void Play() {
        auto r = requests_.Lock();
        ++r->count;
        PulseConnection::Wakeup(r->loop);
        requests_.NotifyAll();
    }

    const WavSound& Sound() const { return sound_; }

private:
    void Run(std::stop_token stop) {
        std::optional<PulseConnection> connection;
        unsigned done = 0;
        for (;;) {
            {
                auto r = requests_.Lock();
                if (!requests_.Wait(r, stop, [&](const Requests& q) { return q.count != done; })) {
                    break;
                }
                done = r->count;
            }
            const auto superseded = [&] { return stop.stop_requested() || requests_.Lock()->count != done; };
            if (connection && !connection->Good()) {
                Publish(nullptr);
                connection.reset();
            }
            if (!connection) {
                try {
                    connection.emplace("Tillowen");
                    Publish(connection->Loop());
                    connection->Connect(kConnectTimeout, superseded);
                } catch (const SoundError&) {
                    Publish(nullptr);
                    connection.reset();
                    continue; // no server: stay silent
                }
            }
            PlayOnce(*connection, superseded, [&stop] { return stop.stop_requested(); });
        }
        Publish(nullptr);
    }

    void Publish(pa_mainloop* loop) { requests_.Lock()->loop = loop; }

    void PlayOnce(PulseConnection& connection, const detail::Interrupt& superseded,
                  const detail::Interrupt& stopped) {
        pa_sample_spec spec{};
        spec.format = sound_.BitsPerSample() == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
        spec.rate = sound_.Rate();
        spec.channels = static_cast<std::uint8_t>(sound_.Channels());
        const auto deadline =
            Clock::now() + kGrace + std::chrono::milliseconds(static_cast<long>(sound_.Seconds() * 1000));
        try {
            PlaybackStream stream(connection, "Sound", spec, {}, deadline, superseded);
            if (stream.Write(sound_.Data(), deadline, superseded)) {
                // Let it play out; leaving earlier would cut the sound off.
                stream.Drain(deadline, superseded);
            }
            // Gone from the server before the worker waits for the next request, however long
            // that is: a stream left open keeps the output running, and its device from
            // suspending, while the program sits idle.
            stream.Close(Clock::now() + kCloseTimeout, stopped);
        } catch (const SoundError&) {
            // Refused, or a newer request came first: nothing to play.
        }
    }

    const WavSound sound_;
    common::Guarded<Requests> requests_;
    std::jthread thread_; // last: starts when everything it uses exists
};

SoundPlayer::SoundPlayer(WavSound sound) : worker_(std::make_unique<Worker>(std::move(sound))) {}
SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::Play() {
    worker_->Play();
}

const WavSound& SoundPlayer::Sound() const {
    return worker_->Sound();
}

} // namespace platform::pulse
