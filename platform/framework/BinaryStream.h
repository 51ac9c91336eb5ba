#pragma once
// A binary file opened for reading, or for reading and writing. Numbers are big-endian unless
// LittleEndian is set. Reading past the end never throws: it yields zero bytes and sets EndOfFile.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace platform {

class BinaryStream {
public:
    // Takes ownership of an open stdio file.
    BinaryStream(std::FILE* file, bool writable);
    ~BinaryStream();
    BinaryStream(const BinaryStream&) = delete;
    BinaryStream& operator=(const BinaryStream&) = delete;

    bool LittleEndian = false;

    std::int64_t Position() const;
    void SetPosition(std::int64_t position);
    std::int64_t Length() const;
    void SetLength(std::int64_t length); // truncates or extends the file
    std::int64_t Remaining() const { return Length() - Position(); }
    bool EndOfFile() const { return eof_; }
    // True when a write or flush has failed since the stream was opened.
    bool WriteError() const { return writeError_; }
    // The system's words for the first write, flush or close that failed; empty while none has.
    const std::string& WriteErrorReason() const { return writeErrorReason_; }

    std::uint8_t ReadUInt8();
    std::int16_t ReadInt16();
    std::int32_t ReadInt32();
    double ReadDouble();
    bool ReadBoolean();
    std::string Read(std::int64_t count); // fewer bytes at the end of the file
    std::string ReadPString();            // one count byte, then the bytes

    void WriteUInt8(std::uint8_t value);
    void WriteInt16(std::int16_t value);
    void WriteInt32(std::int32_t value);
    void WriteDouble(double value);
    void WriteBoolean(bool value);
    void Write(const std::string& bytes);
    void WritePString(const std::string& text); // at most 255 bytes are written

    // Flushes to the disk (fsync); false on failure.
    bool Flush();
    void Close();

private:
    void ReadRaw(void* out, std::size_t n);
    void WriteRaw(const void* data, std::size_t n);
    template <class T> T ReadNumber();
    template <class T> void WriteNumber(T value);
    // Marks the stream failed, keeping the reason of the first failure (errno as the failed call
    // left it).
    void Failed();

    std::FILE* file_;
    bool writable_;
    bool eof_ = false;
    bool writeError_ = false;
    std::string writeErrorReason_;
};

using BinaryStreamPtr = std::shared_ptr<BinaryStream>;

} // namespace platform
