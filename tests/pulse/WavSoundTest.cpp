/*
 * Checks that WavSound reads the header fields and sample bytes of WAV files made by ToneWav, and
 * that it refuses spoiled ones with a SoundError that gives the reason. Each test starts from a
 * well-formed ToneWav file with the plain 44-byte header, then edits its bytes at fixed offsets to
 * insert a chunk, cut the data or break one field. Load is tried on real files in a temporary
 * folder named after the process, which that test removes at its end.
 */
#include "WavSound.h"
#include "SoundError.h"
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using platform::pulse::SoundError;
using platform::pulse::WavSound;

namespace {

// Overwrites four bytes at `at` with v, least significant byte first; the vector must already hold
// at + 4 bytes.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// Offsets in a file made by ToneWav.
constexpr std::size_t kFormatTag = 20, kBits = 34, kDataTag = 36, kDataSize = 40, kData = 44;

} // namespace

TEST(WavSound, ReadsPcmOfBothSampleSizes) {
    for (auto [rate, channels, bits] : {std::tuple{44100u, 2, 16}, {22050u, 1, 8}, {8000u, 6, 16}}) {
        const auto bytes = soundtest::ToneWav(rate, channels, bits, 440, 0.25);
        const WavSound s = WavSound::Parse(bytes);
        EXPECT_EQ(s.Rate(), rate);
        EXPECT_EQ(s.Channels(), unsigned(channels));
        EXPECT_EQ(s.BitsPerSample(), unsigned(bits));
        // A quarter second is rate / 4 frames, rounded down as ToneWav rounds: 22050 gives 5512.
        EXPECT_EQ(s.Frames(), std::size_t(rate / 4));
        // The sample bytes must be exactly the ones ToneWav wrote after its 44-byte header.
        EXPECT_TRUE(std::equal(s.Data().begin(), s.Data().end(), bytes.begin() + kData));
    }
}

TEST(WavSound, SkipsOtherChunksAndKeepsWholeFramesOfACutFile) {
    auto bytes = soundtest::ToneWav(8000, 2, 16, 440, 0.1);
    // An odd-sized chunk (padded to even) between format and data.
    const std::vector<std::uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Inserting at the data tag puts the 12-byte LIST chunk before "data", so the parser must step
    // over it; 8000 Hz for 0.1 s gives 800 frames.
    bytes.insert(bytes.begin() + kDataTag, list.begin(), list.end());
    EXPECT_EQ(WavSound::Parse(bytes).Frames(), 800u);

    // Cut in the middle of a frame, with the data size still claiming more (a file never finished).
    bytes.resize(bytes.size() - 3);
    // The data size field moved 12 bytes later with the inserted chunk. The data now holds 3200 -
    // 3 = 3197 bytes, and at 4 bytes per stereo 16-bit frame that is 799 whole frames, whatever
    // the size field claims.
    Put32(bytes, kDataSize + list.size(), 0xFFFFFFFF);
    EXPECT_EQ(WavSound::Parse(bytes).Frames(), 799u);
}

TEST(WavSound, ReadsExtensiblePcm) {
    auto bytes = soundtest::ToneWav(48000, 2, 16, 440, 0.01);
    // Grow the format chunk to the extensible form: tag 0xFFFE, sub-format starting with 1 (PCM).
    std::vector<std::uint8_t> extension(24, 0);
    extension[0] = 22; // size of the extension
    extension[2] = 16; // valid bits
    extension[8] = 1;  // sub-format GUID starts with the PCM tag
    bytes.insert(bytes.begin() + kDataTag, extension.begin(), extension.end());
    // Offset 16 is the format chunk's size: 16 bytes plus the 24 inserted gives 40.
    Put32(bytes, 16, 40);
    bytes[kFormatTag] = 0xFE;
    bytes[kFormatTag + 1] = 0xFF;
    const WavSound s = WavSound::Parse(bytes);
    EXPECT_EQ(s.Frames(), 480u);
    EXPECT_EQ(s.Channels(), 2u);
}

TEST(WavSound, RefusesWhatItCannotPlayWithAReason) {
    const auto good = soundtest::ToneWav(8000, 1, 16, 440, 0.01);
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        const char* reason;
    };
    // Offsets 22 and 32 are the channel count and the bytes per frame; a mono 16-bit frame holds 2
    // bytes, so 4 contradicts it. Offset 12 is the format chunk's tag.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "not a WAV file"},
        {"not RIFF", [](auto& b) { std::memcpy(b.data(), "RIFX", 4); }, "not a WAV file"},
        {"float samples", [](auto& b) { b[kFormatTag] = 3; }, "not uncompressed PCM"},
        {"24-bit", [](auto& b) { b[kBits] = 24; }, "24-bit"},
        {"no channels", [](auto& b) { b[22] = 0; }, "0 channels"},
        {"frame size lies", [](auto& b) { b[32] = 4; }, "frame size"},
        {"no data chunk", [](auto& b) { std::memcpy(&b[kDataTag], "junk", 4); }, "no sound data"},
        {"no format chunk", [](auto& b) { std::memcpy(&b[12], "junk", 4); }, "before its format"},
        {"short format", [](auto& b) { b.resize(30); }, "too short"},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        c.spoil(bytes);
        try {
            WavSound::Parse(bytes);
            // Parse must throw for every case, and the message must contain the expected reason.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const SoundError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(WavSound, LoadNamesTheFileItCannotRead) {
    const auto dir = std::filesystem::temp_directory_path() / ("wavsound-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto good = dir / "tone.wav", bad = dir / "bad.wav", missing = dir / "missing.wav";
    const auto bytes = soundtest::ToneWav(8000, 1, 8, 440, 0.5);
    std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::ofstream(bad, std::ios::binary) << "not a sound";

    // 8000 Hz for 0.5 s at 8 bits gives 4000 frames.
    EXPECT_EQ(WavSound::Load(good).Frames(), 4000u);
    // Both an unreadable file and a missing one must name their path in the error.
    for (const auto& path : {bad, missing}) {
        try {
            WavSound::Load(path);
            ADD_FAILURE() << path << " accepted";
        } catch (const SoundError& e) {
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}
