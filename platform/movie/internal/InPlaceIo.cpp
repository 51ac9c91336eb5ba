/*
 * Gives an FFmpeg muxer an AVIO context backed by a DataFile, or by a growing vector in memory.
 * FFmpeg calls writePacket and seek through a 64 KiB buffer, and both keep their own position and
 * size. writePacket copies into memory, compares against the file, skips or writes, depending on
 * the phase. setPhase flushes first, so bytes already buffered are handled under the phase in
 * which they were written.
 */
#include "InPlaceIo.h"

#include "DataFile.h"
#include "MovieError.h"

#include <algorithm>
#include <cstring>

namespace tillowen::movie {

InPlaceIo::InPlaceIo(DataFile* file) : file_(file) {
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = ff::allocated(static_cast<std::uint8_t*>(av_malloc(kBufferSize)));
    io_.reset(
        avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &InPlaceIo::writePacket, &InPlaceIo::seek));
    if (!io_) {
        av_free(buffer);
        throw MovieError("Out of memory");
    }
    io_->seekable = AVIO_SEEKABLE_NORMAL;
    if (file_) {
        // Size starts at the file's end, so SEEK_END and AVSEEK_SIZE count the bytes already
        // there.
        size_ = file_->end();
    }
}

void InPlaceIo::setPhase(Phase phase) {
    avio_flush(io_.get());
    phase_ = phase;
}

std::int64_t InPlaceIo::position() {
    return avio_tell(io_.get());
}

int InPlaceIo::writePacket(void* opaque, std::uint8_t* buf, int size) {
    auto* self = static_cast<InPlaceIo*>(opaque);
    try {
        if (!self->file_) {
            const auto end = static_cast<std::size_t>(self->pos_) + static_cast<std::size_t>(size);
            if (self->memory_.size() < end) {
                self->memory_.resize(end);
            }
            std::memcpy(self->memory_.data() + self->pos_, buf, static_cast<std::size_t>(size));
        } else if (self->phase_ == Phase::Compare) {
            std::vector<std::uint8_t> have(static_cast<std::size_t>(size));
            // Bytes reaching past the file's end cannot match.
            if (self->pos_ + size > self->size_) {
                self->mismatch_ = true;
            } else {
                self->file_->read(self->pos_, size, have.data());
                if (std::memcmp(have.data(), buf, static_cast<std::size_t>(size)) != 0) {
                    self->mismatch_ = true;
                }
            }
        } else if (self->phase_ == Phase::Write) {
            self->file_->writeAt(self->pos_, buf, static_cast<std::size_t>(size));
        }
    } catch (const MovieError& e) {
        // The reason is kept for failure(), since FFmpeg only sees EIO; the position does not
        // advance.
        self->failure_ = e.what();
        return AVERROR(EIO);
    }
    self->pos_ += size;
    // Size grows to the furthest byte reached, in every phase including Skip.
    self->size_ = std::max(self->size_, self->pos_);
    return size;
}

std::int64_t InPlaceIo::seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<InPlaceIo*>(opaque);
    // AVSEEK_FORCE is masked out, so forced seeks are handled like plain ones.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        self->pos_ = offset;
        break;
    case SEEK_CUR:
        self->pos_ += offset;
        break;
    case SEEK_END:
        self->pos_ = self->size_ + offset;
        break;
    case AVSEEK_SIZE:
        return self->size_;
    default:
        return AVERROR(EINVAL);
    }
    return self->pos_;
}

} // namespace tillowen::movie
