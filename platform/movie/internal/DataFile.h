#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>

namespace tillowen::movie {

// An open file holding sample data. Kept open as long as any media refers to it, so a movie
// still reads its samples after its file was renamed over, replaced or deleted.
//
// Threads: read() may run on any thread; append() is serialised by the file's own mutex.
class DataFile {
public:
    enum class Mode { Read, Create };
    DataFile(const std::filesystem::path& path, Mode mode);
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void read(std::int64_t position, std::int32_t size, std::uint8_t* into) const;
    // Appends at the end and returns where the bytes went.
    std::int64_t append(const std::uint8_t* bytes, std::size_t size);
    void writeAt(std::int64_t position, const std::uint8_t* bytes, std::size_t size);
    std::int64_t end() const;
    void truncate(std::int64_t size);
    void sync();

private:
    std::filesystem::path path_;
    int fd_ = -1;
    mutable std::mutex mutex_;
    std::int64_t end_ = 0;
};

} // namespace tillowen::movie
