#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "common/UniqueFd.h"

namespace tillowen::movie {

// An open file holding sample data. Kept open as long as any media refers to it, so a movie
// still reads its samples after its file was renamed over, replaced or deleted.
//
// A recording's file keeps room allocated after its data for the movie header written last
// (keepRoom), so that a disk filling up stops the appends while the header still fits.
//
// Threads: read() may run on any thread; append() is serialised by the file's own mutex.
class DataFile {
public:
    enum class Mode { Read, Create };
    // Throws MovieError naming the file (for Create, its folder too) and the system's reason.
    DataFile(const std::filesystem::path& path, Mode mode);
    // Reads the file behind a descriptor already opened and checked as a regular file.
    DataFile(const std::filesystem::path& path, platform::common::UniqueFd readable);
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Whether the path still names this file: false once the file, or a folder above it, was
    // deleted, moved or replaced after it was opened.
    bool stillAtPath() const;
    // Where the file is now: its path while that still names it, else the path the system knows
    // it by after a move (its folder renamed, say); nothing once it is deleted.
    std::optional<std::filesystem::path> whereNow() const;
    // Whether Create made the file (rather than emptying one that was there).
    bool created() const { return created_; }
    void read(std::int64_t position, std::int32_t size, std::uint8_t* into) const;
    // Up to `size` bytes from `position`, as one read gives them: the count read (0 at the end of
    // the file), or minus errno's value.
    std::int64_t readSome(std::int64_t position, std::int32_t size, std::uint8_t* into) const;
    // Appends at the end and returns where the bytes went. The first failure (the disk is full,
    // an I/O error) ends appending: this and every later append throw MovieError with its reason,
    // and the data before stays as it was.
    std::int64_t append(const std::uint8_t* bytes, std::size_t size);
    void writeAt(std::int64_t position, const std::uint8_t* bytes, std::size_t size);
    std::int64_t end() const;
    // The file's data ends at `size` again; what was written after it becomes room to write
    // over, still allocated, until releaseRoom gives it back.
    void forgetAfter(std::int64_t size);
    void sync();

    // From now on `base` + `perAppend` bytes for each append so far stay allocated after the
    // data; an append that cannot keep that room fails. Throws MovieError when the room cannot
    // be had now.
    void keepRoom(std::int64_t base, std::int64_t perAppend);
    // The file ends at end() again: room kept and bytes of failed appends are given back.
    void releaseRoom();

private:
    void measure();
    // Makes sure the bytes up to `upTo` are allocated; errno's value on failure, else 0.
    int allocateUpTo(std::int64_t upTo);
    int allocate(std::int64_t from, std::int64_t to);

    std::filesystem::path path_;
    platform::common::UniqueFd fd_;
    bool created_ = false;
    mutable std::mutex mutex_;
    std::int64_t end_ = 0;
    // Room kept after the data (all under mutex_).
    bool keepingRoom_ = false;
    std::int64_t roomBase_ = 0;
    std::int64_t roomPerAppend_ = 0;
    std::int64_t appends_ = 0;
    std::int64_t allocatedEnd_ = 0;
    bool preallocates_ = true; // false where the file system cannot reserve without writing
    std::string appendFailure_;
};

} // namespace tillowen::movie
