/*
 * Reads and writes fixed-width integers at byte offsets in the block, in the machine's native byte
 * order. Every access is bounds-checked and throws std::out_of_range when the value would run past
 * the end. Because the bytes are copied with memcpy, any offset works, aligned or not.
 */
#include "platform/framework/MemoryBlock.h"

#include <cstring>
#include <stdexcept>

namespace platform {

namespace {
template <class T> T Get(const std::vector<std::uint8_t>& b, std::size_t offset) {
    // For example, an 8-byte block with offset 1 for a uint64: 1 + 8 = 9 > 8, so the read throws.
    if (offset + sizeof(T) > b.size()) {
        throw std::out_of_range("MemoryBlock read out of range");
    }
    T v;
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}
template <class T> void Put(std::vector<std::uint8_t>& b, std::size_t offset, T v) {
    if (offset + sizeof(T) > b.size()) {
        throw std::out_of_range("MemoryBlock write out of range");
    }
    std::memcpy(b.data() + offset, &v, sizeof v);
}
} // namespace

std::uint64_t MemoryBlock::UInt64Value(std::size_t offset) const {
    return Get<std::uint64_t>(bytes_, offset);
}
void MemoryBlock::SetUInt64Value(std::size_t offset, std::uint64_t value) {
    Put(bytes_, offset, value);
}
std::int16_t MemoryBlock::Int16Value(std::size_t offset) const {
    return Get<std::int16_t>(bytes_, offset);
}
void MemoryBlock::SetInt16Value(std::size_t offset, std::int16_t value) {
    Put(bytes_, offset, value);
}
std::int32_t MemoryBlock::Int32Value(std::size_t offset) const {
    return Get<std::int32_t>(bytes_, offset);
}
void MemoryBlock::SetInt32Value(std::size_t offset, std::int32_t value) {
    Put(bytes_, offset, value);
}

} // namespace platform
