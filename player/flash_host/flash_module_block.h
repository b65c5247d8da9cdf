// flash.dll in the program's read-only data, as one block: the 32-bit little-endian value 1, the
// 32-bit little-endian length of the image, then the image. Generated at build time from the
// flash.dll of the same build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" const unsigned char kFlashModuleBlock[];
extern "C" const std::size_t kFlashModuleBlockSize;

namespace jv::flash {

inline constexpr std::size_t kBlockHeaderSize = 8;

// The whole block, header included.
inline std::span<const std::uint8_t> StoredModuleBlock()
{
    return {kFlashModuleBlock, kFlashModuleBlockSize};
}

// The image the block holds, as its header gives its length.
inline std::span<const std::uint8_t> StoredModuleImage()
{
    std::uint32_t length =
        static_cast<std::uint32_t>(kFlashModuleBlock[4]) | static_cast<std::uint32_t>(kFlashModuleBlock[5]) << 8 |
        static_cast<std::uint32_t>(kFlashModuleBlock[6]) << 16 | static_cast<std::uint32_t>(kFlashModuleBlock[7]) << 24;
    return {kFlashModuleBlock + kBlockHeaderSize, length};
}

}  // namespace jv::flash
