#include "player/pe_bytes.h"
#include "player/pe_steps.h"

#include <cstring>

namespace jv::pe {
namespace {

constexpr std::uint32_t kExportDirectorySize = 40;

bool NameMatches(std::span<const std::uint8_t> image, std::uint64_t offset, const char* wanted)
{
    const std::int64_t length = TextLength(image, offset);
    return length >= 0 && static_cast<std::size_t>(length) == std::strlen(wanted) &&
           std::memcmp(image.data() + offset, wanted, static_cast<std::size_t>(length)) == 0;
}

}  // namespace

std::uint32_t FindExportRva(std::span<const std::uint8_t> image, const ImageHeaders& headers,
                            const char* name)
{
    const DataDirectory directory = headers.directories[kExportDirectory];
    if (name == nullptr || directory.size == 0 ||
        !Fits(image.size(), directory.virtualAddress, kExportDirectorySize))
        return 0;
    const std::size_t at = directory.virtualAddress;
    const std::uint32_t functionCount = Read32(image, at + 20);
    const std::uint32_t nameCount = Read32(image, at + 24);
    const std::uint32_t functions = Read32(image, at + 28);
    const std::uint32_t names = Read32(image, at + 32);
    const std::uint32_t nameOrdinals = Read32(image, at + 36);
    if (!Fits(image.size(), names, 4ull * nameCount) || !Fits(image.size(), nameOrdinals, 2ull * nameCount))
        return 0;

    // Each name is read through its own pointer and mapped through the name ordinal table, so
    // images whose names are not stored back to back, or whose ordinals do not follow the
    // names, resolve correctly too.
    for (std::uint32_t i = 0; i < nameCount; ++i) {
        if (!NameMatches(image, Read32(image, names + 4ull * i), name))
            continue;
        const std::uint16_t index = Read16(image, nameOrdinals + 2ull * i);
        if (index >= functionCount || !Fits(image.size(), functions + 4ull * index, 4))
            return 0;
        return Read32(image, functions + 4ull * index);
    }
    return 0;
}

}  // namespace jv::pe
