#include "SoundRecorder.h"

#include "SoundError.h"
#include "common/Guarded.h"
#include "detail/PulseConnection.h"
#include "detail/RecordTimeline.h"
#include "detail/SinkWriter.h"
#include "detail/SourceList.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

namespace platform::pulse {

using detail::Clock;
using detail::PulseConnection;
using detail::StreamPtr;
using std::chrono::microseconds;

namespace {

constexpr pa_usec_t kFragmentUs = 20000; // how often the server hands us sound
// Beyond the stream's latency, what Stop allows for the last sound to be handed over.
constexpr std::chrono::milliseconds kStopMargin{300};

struct Recording {
    std::optional<detail::RecordTimeline> timeline; // set up by the worker's constructor
    bool done = false;                              // the sink receives nothing more
    bool ended = false; // no more sound will come: the input failed, or never opened
    // The stream's longest latency so far: an input may hand over its sound in blocks that long.
    std::optional<microseconds> latency;
    RecordResult result;
    std::optional<RecordResult> final; // what Stop returned
};

} // namespace

class SoundRecorder::Worker {
public:
    Worker(const SoundSettings& settings, SoundSink sink, std::chrono::milliseconds timeout,
           std::chrono::milliseconds sinkLimit)
        : settings_(settings), timeout_(timeout), sinkLimit_(sinkLimit), writer_(std::move(sink)) {
        {
            auto r = state_.Lock();
            r->result.input = settings_.Shown();
            r->timeline.emplace(settings_.rate, settings_.channels);
        }
        thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    }

    void Start() { state_.Lock()->timeline->Start(Clock::now()); }

    RecordResult Stop() {
        RecordResult result;
        {
            auto r = state_.Lock();
            if (r->final) {
                return *r->final;
            }
            const auto stopAt = Clock::now();
            auto& timeline = *r->timeline;
            timeline.Stop(stopAt);
            r->done = r->done || !timeline.Started() || timeline.Complete();
            // The sound captured up to now is on its way for as long as the stream's latency (an
            // input that hands its sound over in blocks: the longest seen); before any sound came,
            // for as long as the input may take to wake.
            auto wait = std::chrono::duration_cast<Clock::duration>(kStopWaitLimit);
            if (r->latency) {
                wait = std::min(wait, std::chrono::duration_cast<Clock::duration>(*r->latency + kStopMargin));
            }
            state_.WaitUntil(r, stopAt + wait, [](const Recording& x) { return x.done || x.ended; });
            r->done = true;
            result = r->result; // what the worker says after this is not the recording's
            result.firstSoundAfterStop = r->timeline->FirstSoundAfterStop();
            thread_.request_stop();
        }
        // What was taken reaches the sink; the lock is not held meanwhile, so the worker never
        // waits for the disk.
        const detail::SinkWriter::Outcome outcome = writer_.Finish(sinkLimit_);
        result.frames = outcome.samples / settings_.channels;
        result.sinkAbandoned = outcome.abandoned;
        if (!outcome.error.empty()) {
            result.error = outcome.error;
        }
        if (!result.opened && result.error.empty()) {
            result.error = "The sound server did not answer before the recording ended.";
        }
        auto r = state_.Lock();
        r->final = result;
        return result;
    }

    const SoundSettings& Settings() const { return settings_; }

private:
    void Run(std::stop_token stop) {
        try {
            PulseConnection connection("Tillowen");
            std::stop_callback wake(stop, [loop = connection.Loop()] { PulseConnection::Wakeup(loop); });
            const auto interrupt = [&stop] { return stop.stop_requested(); };
            connection.Connect(timeout_, interrupt);
            const StreamPtr stream = Open(connection, interrupt);
            connection.RunUntil([] { return false; }, Clock::time_point::max(), interrupt);
        } catch (const std::exception& e) {
            auto r = state_.Lock();
            if (r->result.error.empty()) {
                r->result.error = e.what();
            }
        }
        auto r = state_.Lock();
        r->ended = true;
        state_.NotifyAll();
    }

    // The chosen input, or the default one when the server no longer has it but has others; with
    // its description as the server lists it when the settings do not know it.
    SoundSettings InputToRecord(PulseConnection& connection, Clock::time_point deadline,
                                const detail::Interrupt& interrupt) {
        SoundSettings use = settings_;
        if (use.source.empty()) {
            return use;
        }
        const auto listed = detail::ListSources(connection, deadline, interrupt);
        if (!listed) {
            throw SoundError("Cannot record from " + use.Shown() +
                             ": the sound server did not answer in time.");
        }
        const auto& sources = *listed;
        const auto has = [&](auto&& match) { return std::find_if(sources.begin(), sources.end(), match); };
        if (const auto it = has([&](const SoundSource& s) { return s.name == use.source; });
            it != sources.end()) {
            if (use.description.empty()) {
                use.description = it->description;
            }
            return use;
        }
        if (sources.empty()) {
            return use; // opening it tells what is wrong
        }
        std::string used = "the default input";
        std::string shown = "the default sound input";
        if (const auto d = has([](const SoundSource& s) { return s.isDefault; }); d != sources.end()) {
            used += ", \"" + d->description + "\"";
            shown = "\"" + d->description + "\"";
        }
        auto r = state_.Lock();
        r->result.notice =
            "The sound input " + use.Shown() + " is not there; the sound was recorded from " + used + ".";
        r->result.input = shown;
        use.source.clear();
        use.description.clear();
        return use;
    }

    StreamPtr Open(PulseConnection& connection, const detail::Interrupt& interrupt) {
        const auto deadline = Clock::now() + timeout_;
        const SoundSettings use = InputToRecord(connection, deadline, interrupt);
        const std::string inputName = use.Shown();
        spec_.format = PA_SAMPLE_S16NE; // handed on as native int16_t
        spec_.rate = use.rate;
        spec_.channels = static_cast<std::uint8_t>(use.channels);
        pa_channel_map map{};
        if (use.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&spec_) ||
            !pa_channel_map_init_auto(&map, spec_.channels, PA_CHANNEL_MAP_DEFAULT)) {
            throw SoundError("Cannot record " + std::to_string(use.channels) + " channels at " +
                             std::to_string(use.rate) + " Hz.");
        }
        frameBytes_ = pa_frame_size(&spec_);
        StreamPtr stream(pa_stream_new(connection.Context(), "Recording", &spec_, &map));
        if (!stream) {
            throw SoundError("Cannot make a record stream: " + connection.LastError());
        }
        pa_stream_set_read_callback(stream.get(), &Worker::OnRead, this);
        pa_stream_set_state_callback(stream.get(), &Worker::OnState, this);

        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentUs, &spec_));
        const char* device = use.source.empty() ? nullptr : use.source.c_str();
        pa_stream* s = stream.get();
        // The timing lets each sound that comes be placed at the moment it was captured.
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
        if (pa_stream_connect_record(s, device, &attr, flags) < 0) {
            throw SoundError("Cannot record from " + inputName + ": " + connection.LastError());
        }
        const bool settled = connection.RunUntil(
            [s] {
                return pa_stream_get_state(s) == PA_STREAM_READY ||
                       !PA_STREAM_IS_GOOD(pa_stream_get_state(s));
            },
            deadline, interrupt);
        if (!settled) {
            throw SoundError("Cannot record from " + inputName +
                             ": the sound server did not answer in time.");
        }
        if (pa_stream_get_state(s) != PA_STREAM_READY) {
            if (pa_context_errno(connection.Context()) == PA_ERR_NOENTITY) {
                throw SoundError(use.source.empty()
                                     ? std::string("The sound server has no sound input.")
                                     : "The sound input " + inputName +
                                           " is not there, and the sound server has no other input.");
            }
            throw SoundError("Cannot record from " + inputName + ": " + connection.LastError());
        }
        lastError_ = [&connection] { return connection.LastError(); };
        {
            auto r = state_.Lock();
            r->result.opened = true;
            if (!use.source.empty()) {
                r->result.input = inputName;
            }
        }
        // Until the server has told the stream its timing, the sound that comes cannot be placed:
        // an input that hands its sound over in blocks would look seconds younger than it is. It
        // waits in the stream meanwhile.
        const detail::OperationPtr timing(pa_stream_update_timing_info(s, nullptr, nullptr));
        if (timing) {
            connection.RunUntil([&timing] { return detail::OperationDone(timing); }, deadline, interrupt);
        }
        timed_ = true;
        OnRead(s, 0, this);
        return stream;
    }

    static void OnRead(pa_stream* s, std::size_t, void* user) {
        auto* self = static_cast<Worker*>(user);
        // The frame at the read position was captured one latency ago: the stream's own count when
        // the server has told it, else at least as long ago as the sound waiting to be read.
        pa_usec_t latency = 0;
        int negative = 0;
        if (pa_stream_get_latency(s, &latency, &negative) < 0) {
            if (!self->timed_) {
                return;
            }
            latency = pa_bytes_to_usec(pa_stream_readable_size(s), &self->spec_);
        } else if (negative) {
            latency = 0;
        }
        const auto lag = microseconds(static_cast<std::int64_t>(latency));
        const auto firstAt = Clock::now() - lag;
        std::uint64_t offset = 0; // frames read in this call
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
            // No data: a hole, kept as silence.
            self->Deliver(static_cast<const std::uint8_t*>(data), bytes, firstAt + self->DurationOf(offset),
                          lag);
            offset += bytes / self->frameBytes_;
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
        if (!r->result.opened) {
            return; // the opening says why
        }
        if (r->result.error.empty() && !r->done) {
            r->result.error = "The sound input stopped: " + (lastError_ ? lastError_() : std::string());
        }
        r->ended = true;
        state_.NotifyAll();
    }

    // Hands over the sound read from the stream, captured from `at` on, as far as it belongs to the
    // recording.
    void Deliver(const std::uint8_t* data, std::size_t bytes, Clock::time_point at, microseconds latency) {
        auto r = state_.Lock();
        r->latency = std::max(r->latency.value_or(latency), latency);
        if (r->done) {
            return;
        }
        auto& timeline = *r->timeline;
        const std::span<const std::int16_t> frames = timeline.Take(data, bytes, at);
        if (!frames.empty()) {
            if (writer_.Push(frames)) {
                timeline.Queued(frames.size() / spec_.channels);
            } else {
                r->done = true; // the sink failed; Stop tells why
            }
        }
        if (timeline.Complete()) {
            r->done = true;
        }
        state_.NotifyAll();
    }

    Clock::duration DurationOf(std::uint64_t frames) const {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(frames) / spec_.rate));
    }

    const SoundSettings settings_;
    const std::chrono::milliseconds timeout_;
    const std::chrono::milliseconds sinkLimit_;
    // Set by the worker before the stream exists, read by the worker alone.
    pa_sample_spec spec_{};
    std::size_t frameBytes_ = 0;
    bool timed_ = false; // the stream's timing has been asked for once
    std::function<std::string()> lastError_;
    common::Guarded<Recording> state_;
    // Before the thread, which hands it the sound: it outlives the thread's last call.
    detail::SinkWriter writer_;
    std::jthread thread_; // last: starts when everything it uses exists
};

SoundRecorder::SoundRecorder(const SoundSettings& settings, SoundSink sink, std::chrono::milliseconds timeout,
                             std::chrono::milliseconds sinkLimit)
    : worker_(std::make_unique<Worker>(settings, std::move(sink), timeout, sinkLimit)) {}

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
