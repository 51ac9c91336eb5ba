#pragma once
// What the sound recorder records: which input, at which rate and channel count. Kept by the
// program as opaque text ("source=<name>;rate=48000;channels=2", with '\', ';' and '=' in the name
// escaped by a backslash; ";description=<text>" follows when the input was chosen by its
// description).

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::pulse {

struct SoundSettings {
    static constexpr std::uint32_t kDefaultRate = 48000;
    static constexpr std::uint32_t kDefaultChannels = 2;
    static constexpr std::uint32_t kMinRate = 8000;
    static constexpr std::uint32_t kMaxRate = 192000;
    static constexpr std::uint32_t kMaxChannels = 8;

    std::string source; // the input's server name; empty for the server's default input
    std::uint32_t rate = kDefaultRate;
    std::uint32_t channels = kDefaultChannels;
    // The input as the user saw it listed ("Monitor of ToneSink"); empty when not known. Names
    // the input in messages after the server has lost it.
    std::string description = {};

    // The input as the sound settings list shows it, for messages: its description in quotes when
    // known, else its server name in quotes; "the default sound input" when none is chosen.
    std::string Shown() const;

    // The settings as text; FromText(ToText()) gives them back unchanged.
    std::string ToText() const;

    // Reads text made by ToText. Never fails: a field that is missing, broken or out of range keeps
    // its default, and unknown fields are ignored, so text from another version still loads.
    static SoundSettings FromText(std::string_view text);

    bool operator==(const SoundSettings&) const = default;
};

} // namespace platform::pulse
