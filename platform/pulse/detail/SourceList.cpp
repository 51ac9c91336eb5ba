/*
 * Asks the server for its default source name and its source list at the same time, with callbacks
 * filling a Listing on the stack, then waits for both answers in one RunUntil. The source whose
 * name matches the default is flagged and moved to the front.
 */
#include "SourceList.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <string>

namespace platform::pulse::detail {

namespace {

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
    // The list ends with a call that has eol set and carries no entry.
    if (eol || !info) {
        return;
    }
    SoundSource s;
    s.name = info->name ? info->name : "";
    // A source without a description shows its name instead.
    s.description = info->description ? info->description : s.name;
    s.sampleRate = info->sample_spec.rate;
    s.channels = info->sample_spec.channels;
    s.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
    static_cast<Listing*>(user)->sources.push_back(std::move(s));
}

} // namespace

std::optional<std::vector<SoundSource>> ListSources(PulseConnection& connection, Clock::time_point deadline,
                                                    const Interrupt& interrupt) {
    Listing listing;
    OperationPtr serverOp(pa_context_get_server_info(connection.Context(), OnServerInfo, &listing));
    OperationPtr sourcesOp(pa_context_get_source_info_list(connection.Context(), OnSourceInfo, &listing));
    // If either request fails to start, or the wait fails, there is no list.
    if (!serverOp || !sourcesOp ||
        !connection.RunUntil([&] { return OperationDone(serverOp) && OperationDone(sourcesOp); }, deadline,
                             interrupt)) {
        return std::nullopt;
    }
    auto& sources = listing.sources;
    for (auto& s : sources) {
        s.isDefault = s.name == listing.defaultName;
    }
    // stable_partition keeps the server's order among the other sources.
    std::stable_partition(sources.begin(), sources.end(), [](const SoundSource& s) { return s.isDefault; });
    return std::move(sources);
}

} // namespace platform::pulse::detail
