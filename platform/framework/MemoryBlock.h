#pragma once
// A block of bytes of fixed size, zero-filled when made.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class MemoryBlock {
public:
    explicit MemoryBlock(std::size_t size) : bytes_(size, 0) {}

    std::size_t Size() const { return bytes_.size(); }
    std::uint8_t* Data() { return bytes_.data(); }
    const std::uint8_t* Data() const { return bytes_.data(); }

    // Native-order access, as a C structure would see the bytes.
    std::uint64_t UInt64Value(std::size_t offset) const;
    void SetUInt64Value(std::size_t offset, std::uint64_t value);
    std::int16_t Int16Value(std::size_t offset) const;
    void SetInt16Value(std::size_t offset, std::int16_t value);
    std::int32_t Int32Value(std::size_t offset) const;
    void SetInt32Value(std::size_t offset, std::int32_t value);

private:
    std::vector<std::uint8_t> bytes_;
};

using MemoryBlockPtr = std::shared_ptr<MemoryBlock>;

} // namespace platform
