/*
 * Wraps one descriptor on a sample file: positioned reads and writes that retry after
 * interruption, appends serialised by a mutex, and a data end (end_) tracked apart from the
 * allocated end (allocatedEnd_). While keepRoom is on, each append first makes sure room lies
 * allocated past the data, reserved with fallocate or, where the file system cannot, written as
 * zeros. forgetAfter moves the data end back, and releaseRoom truncates the file to it. The
 * message of a failed append is kept, so every later append throws it.
 */
#include "DataFile.h"

#include "MovieError.h"
#include "common/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tillowen::movie {
namespace {

std::string systemText(int error) {
    return std::strerror(error);
}

// Room is allocated ahead in steps of this much, so that most appends need no call for it.
constexpr std::int64_t kRoomStep = 1 << 20;

} // namespace

DataFile::DataFile(const std::filesystem::path& path, Mode mode) : path_(path) {
    // Only a regular file holds samples: a named pipe or a device in its place is refused
    // before the open could wait for it.
    std::string reason;
    int error = 0;
    if (mode == Mode::Read) {
        fd_ = platform::common::OpenRegularFile(path.c_str(), O_RDONLY, &reason);
        if (!fd_) {
            throw MovieError::aboutFile("Cannot open", path, reason);
        }
    } else {
        // O_EXCL first, so created_ tells whether this call made the file; on EEXIST the file is
        // reopened with O_TRUNC and created_ stays false.
        fd_ = platform::common::OpenRegularFile(path.c_str(), O_RDWR | O_CREAT | O_EXCL, &reason, &error);
        created_ = static_cast<bool>(fd_);
        if (!fd_ && error == EEXIST) {
            fd_ = platform::common::OpenRegularFile(path.c_str(), O_RDWR | O_TRUNC, &reason);
        }
        if (!fd_) {
            // Most refusals are the folder's (missing, not a folder, read-only): name it too.
            const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
            throw MovieError("Cannot create \u201c" + path.filename().string() + "\u201d in \u201c" +
                             folder.string() + "\u201d: " + reason);
        }
    }
    measure();
}

DataFile::DataFile(const std::filesystem::path& path, platform::common::UniqueFd readable)
    : path_(path), fd_(std::move(readable)) {
    measure();
}

DataFile::~DataFile() = default;

// If fstat fails, end_ keeps its old value; either way nothing is taken to be reserved beyond the
// data.
void DataFile::measure() {
    struct stat st {};
    if (::fstat(fd_.get(), &st) == 0) {
        end_ = st.st_size;
    }
    allocatedEnd_ = end_;
}

// Compares device and inode, so a different file renamed over the same path counts as gone.
bool DataFile::stillAtPath() const {
    struct stat mine {};
    struct stat named {};
    return ::fstat(fd_.get(), &mine) == 0 && ::stat(path_.c_str(), &named) == 0 &&
           mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

std::optional<std::filesystem::path> DataFile::whereNow() const {
    if (stillAtPath()) {
        return path_;
    }
    // The system keeps the name the open file has now; a deleted file's ends in " (deleted)".
    std::error_code ec;
    const std::filesystem::path named =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd_.get()), ec);
    struct stat mine {};
    struct stat there {};
    // The link text must be absolute, the open file must still have a link, and the named path
    // must reach the same device and inode.
    if (ec || !named.is_absolute() || ::fstat(fd_.get(), &mine) != 0 || mine.st_nlink == 0 ||
        ::stat(named.c_str(), &there) != 0 || mine.st_dev != there.st_dev || mine.st_ino != there.st_ino) {
        return std::nullopt;
    }
    return named;
}

std::int64_t DataFile::readSome(std::int64_t position, std::int32_t size, std::uint8_t* into) const {
    for (;;) {
        const ssize_t n = ::pread(fd_.get(), into, static_cast<std::size_t>(std::max(size, 0)), position);
        if (n >= 0 || errno != EINTR) {
            return n < 0 ? -errno : n;
        }
    }
}

void DataFile::read(std::int64_t position, std::int32_t size, std::uint8_t* into) const {
    std::int64_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd_.get(), into + done, static_cast<std::size_t>(size - done), position + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A short read continues at the next offset; only 0 bytes (the file ending early) or a
        // system error stops it.
        if (n <= 0) {
            throw n == 0 ? MovieError::aboutFile("Cannot read", path_, "the file ends early")
                         : MovieError::aboutFile("Cannot read", path_, systemText(errno));
        }
        done += n;
    }
}

void DataFile::writeAt(std::int64_t position, const std::uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(fd_.get(), bytes + done, size - done, position + static_cast<std::int64_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A pwrite that returns 0 sets no errno, so that case is reported as ENOSPC.
            throw MovieError::aboutFile("Cannot write", path_, systemText(n < 0 ? errno : ENOSPC));
        }
        done += static_cast<std::size_t>(n);
    }
    std::lock_guard lock(mutex_);
    end_ = std::max(end_, position + static_cast<std::int64_t>(size));
    allocatedEnd_ = std::max(allocatedEnd_, end_);
}

std::int64_t DataFile::append(const std::uint8_t* bytes, std::size_t size) {
    std::lock_guard lock(mutex_);
    if (!appendFailure_.empty()) {
        throw MovieError(appendFailure_);
    }
    const std::int64_t at = end_;
    // Example with keepRoom(4096, 16), 10 appends so far and end_ = 1000: appending 100 bytes
    // needs 1000 + 100 + 4096 + 16 × 11 = 5372 allocated, this append's own room included.
    if (keepingRoom_) {
        const int error =
            allocateUpTo(at + static_cast<std::int64_t>(size) + roomBase_ + roomPerAppend_ * (appends_ + 1));
        if (error != 0) {
            appendFailure_ = MovieError::aboutFile("Cannot write", path_, systemText(error)).what();
            throw MovieError(appendFailure_);
        }
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(fd_.get(), bytes + done, size - done, at + static_cast<std::int64_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            appendFailure_ =
                MovieError::aboutFile("Cannot write", path_, systemText(n < 0 ? errno : ENOSPC)).what();
            throw MovieError(appendFailure_);
        }
        done += static_cast<std::size_t>(n);
    }
    // end_ moves only after every byte is written, so the partial bytes of a failed append lie
    // past the data until releaseRoom.
    end_ = at + static_cast<std::int64_t>(size);
    allocatedEnd_ = std::max(allocatedEnd_, end_);
    ++appends_;
    return at;
}

int DataFile::allocateUpTo(std::int64_t upTo) {
    if (upTo <= allocatedEnd_) {
        return 0;
    }
    // A step ahead when there is space for it, else exactly what is needed.
    if (allocate(allocatedEnd_, upTo + kRoomStep) == 0) {
        return 0;
    }
    return allocate(allocatedEnd_, upTo);
}

int DataFile::allocate(std::int64_t from, std::int64_t to) {
    if (to <= from) {
        return 0;
    }
    if (preallocates_) {
        // Reserved beyond the end without changing the file's size: a recording stopped by a
        // crash still ends at its data.
        if (::fallocate(fd_.get(), FALLOC_FL_KEEP_SIZE, from, to - from) == 0) {
            allocatedEnd_ = to;
            return 0;
        }
        // EOPNOTSUPP or ENOSYS switch preallocates_ off for good and fall through to writing
        // zeros; any other errno is returned as the failure.
        if (errno != EOPNOTSUPP && errno != ENOSYS) {
            return errno;
        }
        preallocates_ = false;
    }
    // Without reservations: zeros written after the data hold the room.
    static const std::uint8_t zeros[64 * 1024] = {};
    while (from < to) {
        // Zeros go in pieces of 64 KiB, so 150 KiB is written as 64 + 64 + 22. allocatedEnd_
        // advances with each piece, so progress made before a full disk is kept. These zeros grow
        // the file, and releaseRoom cuts it back.
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(to - from, sizeof zeros));
        const ssize_t n = ::pwrite(fd_.get(), zeros, chunk, from);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : ENOSPC;
        }
        from += n;
        allocatedEnd_ = from;
    }
    return 0;
}

void DataFile::keepRoom(std::int64_t base, std::int64_t perAppend) {
    std::lock_guard lock(mutex_);
    keepingRoom_ = true;
    roomBase_ = std::max<std::int64_t>(0, base);
    roomPerAppend_ = std::max<std::int64_t>(0, perAppend);
    // Negative amounts count as 0; appends_ is used without + 1 because no append is in progress.
    const int error = allocateUpTo(end_ + roomBase_ + roomPerAppend_ * appends_);
    if (error != 0) {
        throw MovieError::aboutFile("Cannot write", path_, systemText(error));
    }
}

void DataFile::releaseRoom() {
    std::lock_guard lock(mutex_);
    keepingRoom_ = false;
    struct stat st {};
    // Room from fallocate leaves the size at end_ and shows only in allocatedEnd_. Zero-written
    // room or failed appends make the file longer, and then one truncate to end_ suffices.
    const bool longer = ::fstat(fd_.get(), &st) == 0 && st.st_size > end_;
    if (!longer && allocatedEnd_ <= end_) {
        return;
    }
    // Shrinking frees everything past the new end, room reserved beyond the old end included;
    // growing by one byte first makes it a shrink even when the size is already right.
    if ((!longer && ::ftruncate(fd_.get(), end_ + 1) != 0) || ::ftruncate(fd_.get(), end_) != 0) {
        throw MovieError::aboutFile("Cannot write", path_, systemText(errno));
    }
    allocatedEnd_ = end_;
}

std::int64_t DataFile::end() const {
    std::lock_guard lock(mutex_);
    return end_;
}

void DataFile::forgetAfter(std::int64_t size) {
    std::lock_guard lock(mutex_);
    // Example: end_ = 5000, then forgetAfter(3000) keeps allocatedEnd_ at 5000 or more, and the
    // next append lands at 3000; a size above end_ changes nothing.
    allocatedEnd_ = std::max(allocatedEnd_, end_);
    end_ = std::min(end_, size);
}

void DataFile::sync() {
    if (::fsync(fd_.get()) != 0) {
        throw MovieError::aboutFile("Cannot write", path_, systemText(errno));
    }
}

} // namespace tillowen::movie
