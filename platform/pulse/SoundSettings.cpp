/*
 * Turns SoundSettings into escaped key=value text and back, and names the input for messages.
 * ToText escapes values; FromText splits the text at unescaped ';' and each field once at its
 * first unescaped '=', then unescapes or range-checks the value, so a broken field leaves the
 * earlier value in place.
 */
#include "SoundSettings.h"

#include <charconv>
#include <optional>
#include <vector>

namespace platform::pulse {

namespace {

void AppendEscaped(std::string& out, std::string_view value) {
    for (char c : value) {
        // Escaping these keeps a name holding ';' or '=' from being split when read back: "a;b" is
        // written "a\;b".
        if (c == '\\' || c == ';' || c == '=') {
            out += '\\';
        }
        out += c;
    }
}

// Splits at every separator that no backslash escapes; the escapes stay in the pieces.
std::vector<std::string_view> SplitUnescaped(std::string_view text, char separator, std::size_t maxPieces) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            // Steps over the escaped character, so "\;" never splits.
            ++i;
        } else if (text[i] == separator && pieces.size() + 1 < maxPieces) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The rest is always a piece: empty text gives one empty piece, and with two pieces allowed
    // "a=b=c" gives "a" and "b=c".
    pieces.push_back(text.substr(start));
    return pieces;
}

std::optional<std::string> Unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            if (++i == value.size()) {
                // Returning nothing keeps the earlier value instead of a cut-off one.
                return std::nullopt; // a lone backslash at the end
            }
        }
        out += value[i];
    }
    return out;
}

std::optional<std::uint32_t> Number(std::string_view value, std::uint32_t min, std::uint32_t max) {
    std::uint32_t n = 0;
    const auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The end check rejects a digit prefix such as "48000x"; "7999" as a rate falls below
    // kMinRate.
    if (err != std::errc() || end != value.data() + value.size() || value.empty() || n < min || n > max) {
        return std::nullopt;
    }
    return n;
}

} // namespace

std::string SoundSettings::Shown() const {
    if (!description.empty()) {
        return "\"" + description + "\"";
    }
    if (!source.empty()) {
        return "\"" + source + "\"";
    }
    return "the default sound input";
}

std::string SoundSettings::ToText() const {
    std::string text = "source=";
    AppendEscaped(text, source);
    text += ";rate=" + std::to_string(rate);
    text += ";channels=" + std::to_string(channels);
    if (!description.empty()) {
        text += ";description=";
        AppendEscaped(text, description);
    }
    return text;
}

SoundSettings SoundSettings::FromText(std::string_view text) {
    SoundSettings settings;
    // A field without '=' yields one piece and is skipped; a repeated key overrides the earlier
    // one.
    for (std::string_view field : SplitUnescaped(text, ';', SIZE_MAX)) {
        const auto keyValue = SplitUnescaped(field, '=', 2);
        if (keyValue.size() != 2) {
            continue;
        }
        const std::string_view key = keyValue[0];
        const std::string_view value = keyValue[1];
        if (key == "source") {
            if (auto name = Unescape(value)) {
                settings.source = std::move(*name);
            }
        } else if (key == "rate") {
            settings.rate = Number(value, kMinRate, kMaxRate).value_or(settings.rate);
        } else if (key == "channels") {
            settings.channels = Number(value, 1, kMaxChannels).value_or(settings.channels);
        } else if (key == "description") {
            if (auto description = Unescape(value)) {
                settings.description = std::move(*description);
            }
        }
    }
    return settings;
}

} // namespace platform::pulse
