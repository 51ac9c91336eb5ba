#pragma once

#include "Ffmpeg.h"

#include <cstdint>
#include <memory>

namespace tillowen::movie {

class DataFile;

// An input for the demuxer that reads an open file through its descriptor, so that what is read
// is the file that was checked when it was opened, whatever its name is given to meanwhile. It
// remembers whether reading reached the file's end and whether the system refused a read, which
// tells a file that ends early from a failing disk.
class FileReadIo {
public:
    explicit FileReadIo(std::shared_ptr<const DataFile> file);
    AVIOContext* context() { return io_.get(); }
    bool reachedEnd() const { return reachedEnd_; }
    bool readFailed() const { return readFailed_; }

private:
    static int readPacket(void* opaque, std::uint8_t* buf, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    std::shared_ptr<const DataFile> file_;
    std::int64_t pos_ = 0;
    bool reachedEnd_ = false;
    bool readFailed_ = false;
    ff::IoPtr io_;
};

} // namespace tillowen::movie
