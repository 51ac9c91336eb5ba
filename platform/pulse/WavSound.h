#pragma once
// A short sound read whole from a WAV file: uncompressed PCM, unsigned 8-bit or signed 16-bit
// little-endian, any rate and one to eight channels. Other kinds of file are refused.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace platform::pulse {

class WavSound {
public:
    static constexpr std::uint32_t kMaxChannels = 8;
    static constexpr std::uint32_t kMaxRate = 384000;

    // Reads the file. Throws SoundError naming the file and what is wrong with it.
    static WavSound Load(const std::filesystem::path& path);
    // Reads WAV bytes already in memory. Throws SoundError saying what is wrong with them.
    static WavSound Parse(std::span<const std::uint8_t> bytes);

    std::uint32_t Rate() const { return rate_; }
    std::uint32_t Channels() const { return channels_; }
    std::uint32_t BitsPerSample() const { return bits_; }
    std::size_t FrameBytes() const { return std::size_t{channels_} * (bits_ / 8); }
    std::size_t Frames() const { return data_.size() / FrameBytes(); }
    double Seconds() const { return static_cast<double>(Frames()) / rate_; }
    // The samples as stored in the file: interleaved, whole frames only.
    std::span<const std::uint8_t> Data() const { return data_; }

private:
    WavSound() = default;
    // Throws SoundError with the reason alone.
    static WavSound Decode(std::span<const std::uint8_t> bytes);
    std::uint32_t rate_ = 0;
    std::uint32_t channels_ = 0;
    std::uint32_t bits_ = 0;
    std::vector<std::uint8_t> data_;
};

} // namespace platform::pulse
