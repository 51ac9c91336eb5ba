#include "SoundRecorder.h"

#include "SoundError.h"
#include "common/Guarded.h"
#include "detail/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <cstring>
#include <exception>
#include <thread>
#include <vector>

namespace platform::pulse {

using detail::Clock;
using detail::PulseConnection;
using detail::StreamPtr;

namespace {

constexpr pa_usec_t kFragmentUs = 20000; // how often the server hands us sound

struct Recording {
    bool keeping = false; // between Start and Stop
    bool stopped = false;
    RecordResult result;
    std::vector<std::uint8_t> pending; // bytes of a frame not yet complete
    std::vector<std::int16_t> samples; // the frames handed to the sink, reused
};

} // namespace

class SoundRecorder::Worker {
public:
    Worker(const SoundSettings& settings, SoundSink sink, std::chrono::milliseconds timeout)
        : settings_(settings), sink_(std::move(sink)), connection_("Tillowen") {
        const auto deadline = Clock::now() + timeout;
        connection_.Connect(timeout);
        const std::string inputName = settings_.source.empty() ? "the default sound input" : settings_.source;

        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_S16NE; // handed on as native int16_t
        spec.rate = settings_.rate;
        spec.channels = static_cast<std::uint8_t>(settings_.channels);
        pa_channel_map map{};
        if (!pa_sample_spec_valid(&spec) ||
            !pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT)) {
            throw SoundError("Cannot record " + std::to_string(settings_.channels) + " channels at " +
                             std::to_string(settings_.rate) + " Hz.");
        }
        frameBytes_ = pa_frame_size(&spec);
        stream_.reset(pa_stream_new(connection_.Context(), "Recording", &spec, &map));
        if (!stream_) {
            throw SoundError("Cannot make a record stream: " + connection_.LastError());
        }
        pa_stream_set_read_callback(stream_.get(), &Worker::OnRead, this);
        pa_stream_set_state_callback(stream_.get(), &Worker::OnState, this);

        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentUs, &spec));
        const char* device = settings_.source.empty() ? nullptr : settings_.source.c_str();
        pa_stream* s = stream_.get();
        if (pa_stream_connect_record(s, device, &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
            throw SoundError("Cannot record from " + inputName + ": " + connection_.LastError());
        }
        const bool settled = connection_.RunUntil(
            [s] {
                return pa_stream_get_state(s) == PA_STREAM_READY ||
                       !PA_STREAM_IS_GOOD(pa_stream_get_state(s));
            },
            deadline);
        if (!settled) {
            throw SoundError("Cannot record from " + inputName +
                             ": the sound server did not answer in time.");
        }
        if (pa_stream_get_state(s) != PA_STREAM_READY) {
            throw SoundError("Cannot record from " + inputName + ": " + connection_.LastError());
        }
        // An input that has just been opened (or woken from suspension) takes a while to send its
        // first sound; waiting for it here lets Start take sound from the very next fragment. An
        // input that stays silent past the deadline is not an error: its sound may still come.
        connection_.RunUntil([this, s] { return flowing_ || !PA_STREAM_IS_GOOD(pa_stream_get_state(s)); },
                             deadline);
        thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    }

    void Start() {
        auto r = state_.Lock();
        if (!r->stopped) {
            r->keeping = true;
        }
    }

    RecordResult Stop() {
        RecordResult result;
        {
            auto r = state_.Lock();
            r->keeping = false;
            r->stopped = true;
            result = r->result;
        }
        thread_.request_stop();
        return result;
    }

    const SoundSettings& Settings() const { return settings_; }

private:
    void Run(std::stop_token stop) {
        std::stop_callback wake(stop, [this] { PulseConnection::Wakeup(connection_.Loop()); });
        connection_.RunUntil([] { return false; }, Clock::time_point::max(),
                             [&stop] { return stop.stop_requested(); });
    }

    static void OnRead(pa_stream* s, std::size_t, void* user) {
        auto* self = static_cast<Worker*>(user);
        self->flowing_ = true;
        while (pa_stream_readable_size(s) > 0) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(s, &data, &bytes) < 0) {
                self->Fail();
                return;
            }
            if (bytes == 0) {
                break;
            }
            self->Deliver(static_cast<const std::uint8_t*>(data), bytes); // no data: a hole, kept as silence
            pa_stream_drop(s);
        }
    }

    static void OnState(pa_stream* s, void* user) {
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s))) {
            static_cast<Worker*>(user)->Fail();
        }
    }

    void Fail() {
        auto r = state_.Lock();
        if (r->keeping && r->result.error.empty()) {
            r->result.error = "The sound input stopped: " + connection_.LastError();
        }
        r->keeping = false;
    }

    void Deliver(const std::uint8_t* data, std::size_t bytes) {
        auto r = state_.Lock();
        if (!r->keeping) {
            r->pending.clear();
            return;
        }
        auto& pending = r->pending;
        if (data) {
            pending.insert(pending.end(), data, data + bytes);
        } else {
            pending.resize(pending.size() + bytes, 0);
        }
        const std::size_t whole = pending.size() / frameBytes_ * frameBytes_;
        if (whole == 0) {
            return;
        }
        r->samples.resize(whole / sizeof(std::int16_t));
        std::memcpy(r->samples.data(), pending.data(), whole);
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
        try {
            sink_(r->samples);
            r->result.frames += whole / frameBytes_;
        } catch (const std::exception& e) {
            r->result.error = e.what();
            r->keeping = false;
        }
    }

    const SoundSettings settings_;
    const SoundSink sink_;
    std::size_t frameBytes_ = 0;
    bool flowing_ = false;       // sound has arrived; touched only where the loop runs
    PulseConnection connection_; // used by the constructor, then by the worker thread alone
    StreamPtr stream_;
    common::Guarded<Recording> state_;
    std::jthread thread_; // last: starts when everything it uses exists
};

SoundRecorder::SoundRecorder(const SoundSettings& settings, SoundSink sink, std::chrono::milliseconds timeout)
    : worker_(std::make_unique<Worker>(settings, std::move(sink), timeout)) {}

SoundRecorder::~SoundRecorder() = default;

void SoundRecorder::Start() {
    worker_->Start();
}

RecordResult SoundRecorder::Stop() {
    return worker_->Stop();
}

std::uint32_t SoundRecorder::Rate() const {
    return worker_->Settings().rate;
}

std::uint32_t SoundRecorder::Channels() const {
    return worker_->Settings().channels;
}

} // namespace platform::pulse
