#pragma once
// One sound input of the server: a microphone or line input, or the monitor of an output (what
// that output plays).

#include <cstdint>
#include <string>

namespace platform::pulse {

struct SoundSource {
    std::string name;        // the server's name, used to choose it ("tw_sine.monitor")
    std::string description; // the text to show to the user
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;
    bool isMonitor = false; // records what an output plays
    bool isDefault = false; // the server's default input
};

} // namespace platform::pulse
