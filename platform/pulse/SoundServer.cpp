#include "SoundServer.h"

#include "SoundError.h"
#include "detail/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <memory>
#include <string>

namespace platform::pulse {

using detail::Clock;
using detail::OperationDone;
using detail::OperationPtr;
using detail::PulseConnection;

namespace {

constexpr const char* kClientName = "Tillowen";

struct Listing {
    std::string defaultName;
    std::vector<SoundSource> sources;
};

void OnServerInfo(pa_context*, const pa_server_info* info, void* user) {
    if (info && info->default_source_name) {
        static_cast<Listing*>(user)->defaultName = info->default_source_name;
    }
}

void OnSourceInfo(pa_context*, const pa_source_info* info, int eol, void* user) {
    if (eol || !info) {
        return;
    }
    SoundSource s;
    s.name = info->name ? info->name : "";
    s.description = info->description ? info->description : s.name;
    s.sampleRate = info->sample_spec.rate;
    s.channels = info->sample_spec.channels;
    s.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
    static_cast<Listing*>(user)->sources.push_back(std::move(s));
}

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
    const auto deadline = Clock::now() + timeout;
    try {
        PulseConnection connection(kClientName);
        connection.Connect(timeout);
        Listing listing;
        OperationPtr serverOp(pa_context_get_server_info(connection.Context(), OnServerInfo, &listing));
        OperationPtr sourcesOp(pa_context_get_source_info_list(connection.Context(), OnSourceInfo, &listing));
        if (!serverOp || !sourcesOp ||
            !connection.RunUntil([&] { return OperationDone(serverOp) && OperationDone(sourcesOp); },
                                 deadline)) {
            return {};
        }
        auto& sources = listing.sources;
        for (auto& s : sources) {
            s.isDefault = s.name == listing.defaultName;
        }
        std::stable_partition(sources.begin(), sources.end(),
                              [](const SoundSource& s) { return s.isDefault; });
        return sources;
    } catch (const SoundError&) {
        return {};
    }
}

} // namespace platform::pulse
