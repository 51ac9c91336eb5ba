/*
 * Implements a binary stream over an owned stdio file. Fixed-size numbers go byte by byte through
 * ReadRaw and WriteRaw, reversed when the host byte order differs from the LittleEndian setting.
 * Reads past the end give zeros and set the end-of-file flag instead of failing. Write, truncate,
 * flush and close failures all go through Failed, which sets a lasting error flag and keeps the
 * first reason. Length flushes, seeks to the end and seeks back on every call.
 */
#include "platform/framework/BinaryStream.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {

BinaryStream::BinaryStream(std::FILE* file, bool writable) : file_(file), writable_(writable) {}

BinaryStream::~BinaryStream() {
    // Closing here releases the owned FILE when the stream is destroyed.
    Close();
}

void BinaryStream::Close() {
    if (file_) {
        // Only a writable stream records a close failure, since fclose may then be writing out
        // buffered data.
        if (std::fclose(file_) != 0 && writable_) {
            Failed();
        }
        // Nulling the pointer makes a second Close, such as the destructor's after an explicit
        // one, do nothing.
        file_ = nullptr;
    }
}

void BinaryStream::Failed() {
    // A short write may leave errno untouched: it is still an input/output failure.
    const int error = errno != 0 ? errno : EIO;
    // Later failures only set the flag again; the first reason is kept.
    if (writeErrorReason_.empty()) {
        writeErrorReason_ = std::strerror(error);
    }
    writeError_ = true;
}

std::int64_t BinaryStream::Position() const {
    return file_ ? ftello(file_) : 0;
}

void BinaryStream::SetPosition(std::int64_t position) {
    if (file_) {
        fseeko(file_, position, SEEK_SET);
        // The flag is recomputed from the new position, so seeking back clears it and seeking to
        // or past the end sets it.
        eof_ = position >= Length();
    }
}

std::int64_t BinaryStream::Length() const {
    if (!file_) {
        return 0;
    }
    // Buffered writes must reach the file before its end is measured.
    std::fflush(file_);
    off_t here = ftello(file_);
    fseeko(file_, 0, SEEK_END);
    off_t end = ftello(file_);
    // The caller's position is restored, so Length leaves the stream where it was.
    fseeko(file_, here, SEEK_SET);
    return end;
}

void BinaryStream::SetLength(std::int64_t length) {
    if (!file_ || !writable_) {
        return;
    }
    std::fflush(file_);
    if (ftruncate(fileno(file_), length) != 0) {
        Failed();
    }
    // After shrinking below the current position, the position moves to the new end so it stays
    // within the file.
    if (Position() > length) {
        fseeko(file_, length, SEEK_SET);
    }
}

void BinaryStream::ReadRaw(void* out, std::size_t n) {
    std::size_t got = file_ ? std::fread(out, 1, n, file_) : 0;
    if (got < n) {
        // The unread tail is zeroed, e.g. ReadInt32 with two bytes left gets those two bytes
        // followed by two zero bytes.
        std::memset(static_cast<char*>(out) + got, 0, n - got);
        eof_ = true;
    }
}

void BinaryStream::WriteRaw(const void* data, std::size_t n) {
    if (!file_ || !writable_) {
        // EBADF gives Failed a reason when there is no open writable file.
        errno = EBADF;
        Failed();
        return;
    }
    // errno is cleared so that a short write that sets no error falls back to EIO in Failed.
    errno = 0;
    if (std::fwrite(data, 1, n, file_) != n) {
        Failed();
    }
}

template <class T> T BinaryStream::ReadNumber() {
    unsigned char b[sizeof(T)];
    ReadRaw(b, sizeof b);
    // With the default LittleEndian false on a little-endian host, this is true and the bytes are
    // reversed into big-endian order.
    bool swap = (std::endian::native == std::endian::little) != LittleEndian;
    if (swap) {
        // The bytes are reversed in place; a one-byte value has nothing to swap.
        for (std::size_t i = 0; i < sizeof b / 2; ++i) {
            std::swap(b[i], b[sizeof b - 1 - i]);
        }
    }
    T v;
    std::memcpy(&v, b, sizeof v);
    return v;
}

template <class T> void BinaryStream::WriteNumber(T value) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &value, sizeof b);
    bool swap = (std::endian::native == std::endian::little) != LittleEndian;
    if (swap) {
        for (std::size_t i = 0; i < sizeof b / 2; ++i) {
            std::swap(b[i], b[sizeof b - 1 - i]);
        }
    }
    WriteRaw(b, sizeof b);
}

std::uint8_t BinaryStream::ReadUInt8() {
    return ReadNumber<std::uint8_t>();
}
std::int16_t BinaryStream::ReadInt16() {
    return ReadNumber<std::int16_t>();
}
std::int32_t BinaryStream::ReadInt32() {
    return ReadNumber<std::int32_t>();
}
double BinaryStream::ReadDouble() {
    return ReadNumber<double>();
}
bool BinaryStream::ReadBoolean() {
    return ReadUInt8() != 0;
}

std::string BinaryStream::Read(std::int64_t count) {
    if (count <= 0) {
        return {};
    }
    // Never allocate more than the file can give.
    std::int64_t left = Remaining();
    if (count > left) {
        // Remaining is negative once the position is past the end; it then reads nothing.
        count = left < 0 ? 0 : left;
        eof_ = true;
    }
    std::string out(static_cast<std::size_t>(count), '\0');
    if (count > 0) {
        ReadRaw(out.data(), out.size());
    }
    return out;
}

std::string BinaryStream::ReadPString() {
    // The count byte limits a PString to 255 bytes, and Read shortens it further at the end of the
    // file.
    return Read(ReadUInt8());
}

void BinaryStream::WriteUInt8(std::uint8_t value) {
    WriteNumber(value);
}
void BinaryStream::WriteInt16(std::int16_t value) {
    WriteNumber(value);
}
void BinaryStream::WriteInt32(std::int32_t value) {
    WriteNumber(value);
}
void BinaryStream::WriteDouble(double value) {
    WriteNumber(value);
}
void BinaryStream::WriteBoolean(bool value) {
    WriteUInt8(value ? 1 : 0);
}
void BinaryStream::Write(const std::string& bytes) {
    if (!bytes.empty()) {
        WriteRaw(bytes.data(), bytes.size());
    }
}
void BinaryStream::WritePString(const std::string& text) {
    // The cut keeps the length within the single count byte.
    std::string cut = text.substr(0, 255);
    WriteUInt8(static_cast<std::uint8_t>(cut.size()));
    Write(cut);
}

bool BinaryStream::Flush() {
    if (!file_) {
        return false;
    }
    errno = 0;
    // fflush moves the stdio buffer to the system, and fsync moves it to the disk; either failing
    // marks the stream.
    if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0) {
        Failed();
    }
    // The flag lasts, so an earlier failed write also makes this return false.
    return !writeError_;
}

} // namespace platform
