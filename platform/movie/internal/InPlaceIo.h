#pragma once

#include "Ffmpeg.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tillowen::movie {

class DataFile;

// An output for the muxer that writes into an existing recording file in place, or into memory.
// While `Compare`, writes are checked against the bytes already in the file instead of written;
// while `Skip`, they only move the position (the bytes are known to be there already).
class InPlaceIo {
public:
    enum class Phase { Compare, Skip, Write };

    explicit InPlaceIo(DataFile* file); // null: into memory
    AVIOContext* context() { return io_.get(); }
    void setPhase(Phase phase);
    bool mismatch() const { return mismatch_; }
    std::int64_t position();
    const std::vector<std::uint8_t>& memory() const { return memory_; }
    // Why the last write into the file failed (FFmpeg only hears "I/O error"); empty if none did.
    const std::string& failure() const { return failure_; }

private:
    static int writePacket(void* opaque, std::uint8_t* buf, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    DataFile* file_;
    std::vector<std::uint8_t> memory_;
    Phase phase_ = Phase::Write;
    std::int64_t pos_ = 0;
    std::int64_t size_ = 0;
    bool mismatch_ = false;
    std::string failure_;
    ff::IoPtr io_;
};

} // namespace tillowen::movie
