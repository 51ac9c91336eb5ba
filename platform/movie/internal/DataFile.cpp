#include "DataFile.h"

#include "MovieError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tillowen::movie {
namespace {

std::string systemError(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

} // namespace

DataFile::DataFile(const std::filesystem::path& path, Mode mode) : path_(path) {
    if (mode == Mode::Read) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } else {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (fd_ < 0) {
        throw MovieError(systemError(mode == Mode::Read ? "Cannot open" : "Cannot create", path));
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
        end_ = st.st_size;
    }
}

DataFile::~DataFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void DataFile::read(std::int64_t position, std::int32_t size, std::uint8_t* into) const {
    std::int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd_, into + done, static_cast<std::size_t>(size - done), position + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw MovieError(n == 0 ? "Unexpected end of " + path_.string()
                                    : systemError("Cannot read", path_));
        }
        done += n;
    }
}

void DataFile::writeAt(std::int64_t position, const std::uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(fd_, bytes + done, size - done, position + static_cast<std::int64_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw MovieError(systemError("Cannot write", path_));
        }
        done += static_cast<std::size_t>(n);
    }
    std::lock_guard lock(mutex_);
    end_ = std::max(end_, position + static_cast<std::int64_t>(size));
}

std::int64_t DataFile::append(const std::uint8_t* bytes, std::size_t size) {
    std::lock_guard lock(mutex_);
    const std::int64_t at = end_;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd_, bytes + done, size - done, at + static_cast<std::int64_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw MovieError(systemError("Cannot write", path_));
        }
        done += static_cast<std::size_t>(n);
    }
    end_ = at + static_cast<std::int64_t>(size);
    return at;
}

std::int64_t DataFile::end() const {
    std::lock_guard lock(mutex_);
    return end_;
}

void DataFile::truncate(std::int64_t size) {
    std::lock_guard lock(mutex_);
    if (::ftruncate(fd_, size) != 0) {
        throw MovieError(systemError("Cannot truncate", path_));
    }
    end_ = size;
}

void DataFile::sync() {
    if (::fsync(fd_) != 0) {
        throw MovieError(systemError("Cannot flush", path_));
    }
}

} // namespace tillowen::movie
