#pragma once
// Writes recorded samples to a file as raw interleaved signed 16-bit little-endian PCM. The file is
// written under a temporary name beside the target ("<name>.part") and renamed to the target by
// Finish, so a half-written file never stands under the target's name. Without Finish the
// temporary file stays, so that no recorded sound is thrown away.
//
// Threads: one thread at a time. As a recorder's sink it is written on the recorder's sink thread;
// SoundRecorder::Stop ends those calls, so Finish may follow on the caller's thread.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

namespace platform::pulse {

class PcmFileWriter {
public:
    // Creates the temporary file. Throws SoundError when it cannot.
    explicit PcmFileWriter(std::filesystem::path target);
    ~PcmFileWriter();
    PcmFileWriter(const PcmFileWriter&) = delete;
    PcmFileWriter& operator=(const PcmFileWriter&) = delete;

    // Appends samples. Throws SoundError when the disk refuses them.
    void Write(std::span<const std::int16_t> samples);
    // Flushes the data to the disk and gives it the target's name. Throws SoundError when it cannot.
    void Finish();

    std::uint64_t Samples() const { return samples_; }
    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& TemporaryPath() const { return temporary_; }

private:
    struct CloseFile {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::unique_ptr<std::FILE, CloseFile> file_;
    std::uint64_t samples_ = 0;
};

} // namespace platform::pulse
