/*
 * Turns the bytes of a RIFF WAVE file into a WavSound holding its rate, channel count, sample size
 * and raw interleaved PCM bytes. Decode walks the chunks after the 12-byte header, hands the "fmt
 * " chunk to ReadFormat for its checks, and stops at the first "data" chunk, so nothing after it
 * is read. Parse and Load both call Decode and wrap its bare reason in a full sentence; Load also
 * adds the file's path.
 */
#include "WavSound.h"

#include "SoundError.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace platform::pulse {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Little-endian reads, which is how RIFF stores numbers: the bytes 0x44, 0xAC give 0xAC44, that is
// 44100. The caller makes sure 2 or 4 bytes are there.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
bool Tag(const std::uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

struct Format {
    std::uint16_t tag = 0;
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t blockAlign = 0;
    std::uint32_t bits = 0;
};

// Fields sit at fixed offsets in the format chunk: tag at 0, channels at 2, rate at 4, frame size
// at 12 and bits per sample at 14. An extensible chunk has its sub-format at 24.
Format ReadFormat(std::span<const std::uint8_t> body) {
    if (body.size() < 16) {
        throw SoundError("its format chunk is too short");
    }
    Format f;
    f.tag = U16(&body[0]);
    f.channels = U16(&body[2]);
    f.rate = U32(&body[4]);
    f.blockAlign = U16(&body[12]);
    f.bits = U16(&body[14]);
    if (f.tag == kFormatExtensible) {
        // The sub-format GUID starts with the plain format tag.
        if (body.size() < 26) {
            throw SoundError("its extensible format chunk is too short");
        }
        f.tag = U16(&body[24]);
    }
    if (f.tag != kFormatPcm) {
        throw SoundError("it is not uncompressed PCM (format " + std::to_string(f.tag) + ")");
    }
    if (f.bits != 8 && f.bits != 16) {
        throw SoundError("it has " + std::to_string(f.bits) + "-bit samples; only 8 and 16 bits are played");
    }
    if (f.channels < 1 || f.channels > WavSound::kMaxChannels) {
        throw SoundError("it has " + std::to_string(f.channels) + " channels");
    }
    if (f.rate < 1 || f.rate > WavSound::kMaxRate) {
        throw SoundError("its sample rate " + std::to_string(f.rate) + " is out of range");
    }
    // Stereo 16-bit needs a frame of 2 * 2 = 4 bytes. Channels are at least 1 and bits are 8 or
    // 16, so any format that passes has a frame size of at least 1, which Decode later divides by.
    if (f.blockAlign != f.channels * (f.bits / 8)) {
        throw SoundError("its frame size does not match its channels and sample size");
    }
    return f;
}

} // namespace

WavSound WavSound::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || !Tag(&bytes[0], "RIFF") || !Tag(&bytes[8], "WAVE")) {
        throw SoundError("it is not a WAV file");
    }
    std::optional<Format> format;
    std::optional<std::span<const std::uint8_t>> data;
    std::size_t pos = 12;
    while (pos + 8 <= bytes.size() && !data) {
        const std::uint8_t* header = &bytes[pos];
        const std::size_t declared = U32(header + 4);
        pos += 8;
        // A file cut short (or written while streaming, with a size never filled in) keeps what is there.
        const std::size_t size = std::min(declared, bytes.size() - pos);
        const auto body = bytes.subspan(pos, size);
        if (Tag(header, "fmt ")) {
            // A second format chunk that comes before the data replaces the first.
            format = ReadFormat(body);
        } else if (Tag(header, "data")) {
            if (!format) {
                throw SoundError("its sound data comes before its format");
            }
            data = body;
        }
        // A 3-byte chunk moves pos on by 4. A pos past the end fails the loop test and ends the
        // walk.
        pos += size + (size & 1); // chunks are padded to an even size
    }
    if (!format) {
        throw SoundError("it has no format chunk");
    }
    if (!data) {
        throw SoundError("it has no sound data");
    }
    WavSound sound;
    sound.rate_ = format->rate;
    sound.channels_ = format->channels;
    sound.bits_ = format->bits;
    // Drops a trailing partial frame: 1003 bytes with 4-byte frames keep 1000.
    const std::size_t whole = data->size() / format->blockAlign * format->blockAlign;
    sound.data_.assign(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(whole));
    return sound;
}

WavSound WavSound::Parse(std::span<const std::uint8_t> bytes) {
    try {
        return Decode(bytes);
    } catch (const SoundError& e) {
        // A reason such as "it is not a WAV file" becomes "The sound cannot be played: it is not a
        // WAV file."
        throw SoundError(std::string("The sound cannot be played: ") + e.what() + ".");
    }
}

WavSound WavSound::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw SoundError("Cannot open the sound file " + path.string() + ".");
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw SoundError("Cannot read the sound file " + path.string() + ".");
    }
    try {
        return Decode(bytes);
    } catch (const SoundError& e) {
        // The reason from Decode becomes "The sound file <path> cannot be played: <reason>."
        throw SoundError("The sound file " + path.string() + " cannot be played: " + e.what() + ".");
    }
}

} // namespace platform::pulse
