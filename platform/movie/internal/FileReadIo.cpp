/*
 * Gives FFmpeg's demuxer a read-only custom input over a DataFile: reads go through readSome at a
 * position kept here, seeks only move that position, and the size reported is the file's tracked
 * end.
 */
#include "FileReadIo.h"

#include "DataFile.h"
#include "MovieError.h"

namespace tillowen::movie {

FileReadIo::FileReadIo(std::shared_ptr<const DataFile> file) : file_(std::move(file)) {
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = ff::allocated(static_cast<std::uint8_t*>(av_malloc(kBufferSize)));
    // There is no write callback and the write flag is 0; this object is the opaque pointer, so it
    // must not move while the context is in use.
    io_.reset(avio_alloc_context(buffer, kBufferSize, 0, this, &FileReadIo::readPacket, nullptr,
                                 &FileReadIo::seek));
    if (!io_) {
        av_free(buffer);
        throw MovieError("Out of memory");
    }
    io_->seekable = AVIO_SEEKABLE_NORMAL;
}

int FileReadIo::readPacket(void* opaque, std::uint8_t* buf, int size) {
    auto* self = static_cast<FileReadIo*>(opaque);
    const std::int64_t n = self->file_->readSome(self->pos_, size, buf);
    if (n < 0) {
        self->readFailed_ = true;
        return AVERROR(static_cast<int>(-n));
    }
    if (n == 0) {
        self->reachedEnd_ = true;
        return AVERROR_EOF;
    }
    self->pos_ += n;
    return static_cast<int>(n);
}

std::int64_t FileReadIo::seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<FileReadIo*>(opaque);
    const std::int64_t size = self->file_->end();
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += self->pos_;
        break;
    case SEEK_END:
        offset += size;
        break;
    case AVSEEK_SIZE:
        return size;
    default:
        return AVERROR(EINVAL);
    }
    // Seeking past the end is allowed, and the next read there reports AVERROR_EOF. Example: pos_
    // = 100 with SEEK_CUR −40 gives 60, while −140 gives EINVAL.
    if (offset < 0) {
        return AVERROR(EINVAL);
    }
    self->pos_ = offset;
    return offset;
}

} // namespace tillowen::movie
