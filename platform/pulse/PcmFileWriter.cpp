/*
 * Writes 16-bit samples into a temporary file and gives it the target's name on Finish. Write
 * appends samples and counts them. Finish flushes, syncs, closes and renames, and once the file is
 * closed, Write throws and Finish does nothing.
 */
#include "PcmFileWriter.h"

#include "SoundError.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform::pulse {

namespace {

std::string Reason(int error) {
    return std::generic_category().message(error);
}

} // namespace

PcmFileWriter::PcmFileWriter(std::filesystem::path target)
    : target_(std::move(target)), temporary_(target_.string() + ".part") {
    // "wb" truncates any temporary file left from an earlier run.
    file_.reset(std::fopen(temporary_.c_str(), "wb"));
    if (!file_) {
        throw SoundError("Cannot create the sound file " + temporary_.string() + ": " + Reason(errno) + ".");
    }
}

PcmFileWriter::~PcmFileWriter() = default;

void PcmFileWriter::Write(std::span<const std::int16_t> samples) {
    if (!file_) {
        throw SoundError("The sound file " + target_.string() + " is already finished.");
    }
    std::size_t written = 0;
    // Samples are stored little-endian; only big-endian hosts swap the bytes, and they do it in a
    // copy.
    if constexpr (std::endian::native == std::endian::little) {
        written = std::fwrite(samples.data(), sizeof(std::int16_t), samples.size(), file_.get());
    } else {
        std::vector<std::uint16_t> swapped(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const auto v = static_cast<std::uint16_t>(samples[i]);
            swapped[i] = static_cast<std::uint16_t>(v << 8 | v >> 8);
        }
        written = std::fwrite(swapped.data(), sizeof(std::uint16_t), swapped.size(), file_.get());
    }
    // Counts whatever reached the stream, even when the write fell short and is about to throw.
    samples_ += written;
    if (written != samples.size()) {
        throw SoundError("Cannot write the sound file " + temporary_.string() + ": " + Reason(errno) + ".");
    }
}

void PcmFileWriter::Finish() {
    if (!file_) {
        return;
    }
    // Flushing and fsync come before the rename, so the target's name appears only after the bytes
    // were handed to the disk.
    if (std::fflush(file_.get()) != 0 || ::fsync(fileno(file_.get())) != 0) {
        throw SoundError("Cannot write the sound file " + temporary_.string() + ": " + Reason(errno) + ".");
    }
    // release empties file_ before fclose whether or not closing succeeds, so a later Finish
    // returns at once and Write throws.
    if (std::fclose(file_.release()) != 0) {
        throw SoundError("Cannot write the sound file " + temporary_.string() + ": " + Reason(errno) + ".");
    }
    std::error_code ec;
    // The error_code form of rename turns a failure into a SoundError instead of a filesystem
    // exception.
    std::filesystem::rename(temporary_, target_, ec);
    if (ec) {
        throw SoundError("Cannot name the sound file " + target_.string() + ": " + ec.message() + ".");
    }
}

} // namespace platform::pulse
