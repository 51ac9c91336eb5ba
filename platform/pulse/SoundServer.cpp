/*
 * Asks the server two questions, each over a connection made for that call alone; a SoundError
 * from connecting or listing becomes false or an empty list.
 */
#include "SoundServer.h"

#include "SoundError.h"
#include "detail/PulseConnection.h"
#include "detail/SourceList.h"

namespace platform::pulse {

using detail::Clock;
using detail::PulseConnection;

namespace {

constexpr const char* kClientName = "Tillowen";

} // namespace

bool SoundServer::Reachable(std::chrono::milliseconds timeout) {
    try {
        PulseConnection connection(kClientName);
        connection.Connect(timeout);
        return true;
    } catch (const SoundError&) {
        return false;
    }
}

std::vector<SoundSource> SoundServer::Sources(std::chrono::milliseconds timeout) {
    // Taken before connecting, so connecting and listing share one timeout.
    const auto deadline = Clock::now() + timeout;
    try {
        PulseConnection connection(kClientName);
        connection.Connect(timeout);
        return detail::ListSources(connection, deadline).value_or(std::vector<SoundSource>{});
    } catch (const SoundError&) {
        return {};
    }
}

} // namespace platform::pulse
