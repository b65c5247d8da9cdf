// Bounds-checked little-endian access to image bytes: every read of a block or a mapping goes
// through Fits first, so a malformed image can never make the mapper touch foreign memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace jv::pe {

constexpr bool Fits(std::size_t size, std::uint64_t offset, std::uint64_t count)
{
    return offset <= size && count <= size - offset;
}

constexpr std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

constexpr std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(Read16(bytes, offset)) | static_cast<std::uint32_t>(Read16(bytes, offset + 2))
                                                                   << 16;
}

constexpr std::uint64_t Read64(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint64_t>(Read32(bytes, offset)) | static_cast<std::uint64_t>(Read32(bytes, offset + 4))
                                                                   << 32;
}

constexpr void Write32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr void Write64(std::span<std::uint8_t> bytes, std::size_t offset, std::uint64_t value)
{
    Write32(bytes, offset, static_cast<std::uint32_t>(value));
    Write32(bytes, offset + 4, static_cast<std::uint32_t>(value >> 32));
}

// Length of the zero-terminated text at `offset`, or -1 when it is not terminated inside.
constexpr std::int64_t TextLength(std::span<const std::uint8_t> bytes, std::uint64_t offset)
{
    for (std::uint64_t i = offset; i < bytes.size(); ++i) {
        if (bytes[i] == 0)
            return static_cast<std::int64_t>(i - offset);
    }
    return -1;
}

}  // namespace jv::pe
