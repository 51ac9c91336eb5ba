#pragma once
// Watches the test session's sound server for play streams coming and going. It subscribes before
// the act that makes them, so no stream, however short, goes unseen; each wait runs until the
// server's own event comes, within a bound.

#include "detail/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace soundtest {

class PlayStreamEvents {
public:
    PlayStreamEvents() : connection_("tillowen-test") {
        using platform::pulse::detail::Clock;
        connection_.Connect(std::chrono::seconds(10));
        pa_context_set_subscribe_callback(connection_.Context(), &PlayStreamEvents::OnEvent, this);
        const platform::pulse::detail::OperationPtr subscribed(
            pa_context_subscribe(connection_.Context(), PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
        ready_ = subscribed &&
                 connection_.RunUntil([&] { return platform::pulse::detail::OperationDone(subscribed); },
                                      Clock::now() + std::chrono::seconds(10)) &&
                 pa_operation_get_state(subscribed.get()) == PA_OPERATION_DONE;
    }
    ~PlayStreamEvents() { pa_context_set_subscribe_callback(connection_.Context(), nullptr, nullptr); }
    PlayStreamEvents(const PlayStreamEvents&) = delete;
    PlayStreamEvents& operator=(const PlayStreamEvents&) = delete;

    // The server confirmed the subscription: every stream from now on is seen.
    bool Ready() const { return ready_; }

    // The index of the next play stream that came to the server, waiting for it; -1 when none came
    // within the timeout.
    std::int64_t NextNew(std::chrono::milliseconds timeout) {
        std::int64_t index = -1;
        Await(timeout, [&] {
            for (; seen_ < events_.size(); ++seen_) {
                if (events_[seen_].first == PA_SUBSCRIPTION_EVENT_NEW) {
                    index = events_[seen_++].second;
                    return true;
                }
            }
            return false;
        });
        return index;
    }

    // Waits until that stream has left the server; false when it is still there after the timeout.
    bool Removed(std::int64_t index, std::chrono::milliseconds timeout) {
        return Await(timeout, [&] {
            for (const auto& [type, i] : events_) {
                if (type == PA_SUBSCRIPTION_EVENT_REMOVE && i == index) {
                    return true;
                }
            }
            return false;
        });
    }

private:
    template <class F> bool Await(std::chrono::milliseconds timeout, F found) {
        return connection_.RunUntil(found, platform::pulse::detail::Clock::now() + timeout);
    }

    static void OnEvent(pa_context*, pa_subscription_event_type_t t, std::uint32_t index, void* user) {
        auto* self = static_cast<PlayStreamEvents*>(user);
        if ((t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
            self->events_.emplace_back(static_cast<int>(t & PA_SUBSCRIPTION_EVENT_TYPE_MASK), index);
        }
    }

    platform::pulse::detail::PulseConnection connection_;
    bool ready_ = false;
    std::vector<std::pair<int, std::int64_t>> events_; // (new / change / remove, stream index)
    std::size_t seen_ = 0;                             // events NextNew has looked at
};

} // namespace soundtest
