#pragma once
// Opening a file that must be a plain file. A named pipe, a device or a socket in its place would
// block the opener until some other program writes to it (or forever), so the open never waits
// and anything but a regular file is refused before a byte is read or written.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "UniqueFd.h"

namespace platform::common {

inline constexpr const char* kNotRegularFile = "not a regular file";

// A descriptor on the regular file at `path` (through links), opened with `flags` (O_CREAT and
// O_EXCL as open(2) takes them; O_TRUNC only empties a file found regular) and close-on-exec.
// Empty when it cannot be had, with *reason set to the system's words or kNotRegularFile, and
// *error to errno's value (0 for a file that is there but no regular file).
inline UniqueFd OpenRegularFile(const char* path, int flags, std::string* reason, int* error = nullptr,
                                mode_t mode = 0644) {
    const bool truncate = (flags & O_TRUNC) != 0;
    UniqueFd fd(::open(path, (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    int failure = fd ? 0 : errno;
    bool refused = !fd;
    if (fd) {
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) {
            failure = errno;
            refused = true;
        } else if (!S_ISREG(st.st_mode)) {
            refused = true;
        } else if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0 ||
                   (truncate && st.st_size != 0 && ::ftruncate(fd.get(), 0) != 0)) {
            failure = errno;
            refused = true;
        }
        if (refused) {
            fd.Reset();
        }
    }
    if (refused) {
        if (reason) {
            *reason = failure ? std::strerror(failure) : kNotRegularFile;
        }
        if (error) {
            *error = failure;
        }
    }
    return fd;
}

} // namespace platform::common
