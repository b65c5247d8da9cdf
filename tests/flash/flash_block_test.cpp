// The stored form of flash.dll in the program's read-only data.
#include "player/flash_host/flash_module_block.h"
#include "tests/flash/flash_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace jv::flash::test {
namespace {

// The whole file as bytes; a missing file gives an empty vector, which the first assertion
// catches.
std::vector<std::uint8_t> ReadFile(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// memcpy reads a 32-bit word at any alignment, in host byte order.
std::uint32_t Word(const std::uint8_t* bytes)
{
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

TEST(FlashModuleBlock, HoldsOneAndTheLengthThenTheBuiltImage)
{
    std::vector<std::uint8_t> image = ReadFile(ExeFolder() + L"flash.dll");
    ASSERT_FALSE(image.empty());
    std::span<const std::uint8_t> block = StoredModuleBlock();
    // The block is a 4-byte word, a 4-byte length, then the image, hence 8 bytes more than the
    // file.
    ASSERT_EQ(block.size(), image.size() + 8);
    EXPECT_EQ(Word(block.data()), 1u);
    EXPECT_EQ(Word(block.data() + 4), image.size());
    // The image stored after those two words must equal the built flash.dll byte for byte.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), StoredModuleImage().begin()));
    EXPECT_LT(image.size(), 32u * 1024) << "flash.dll should stay under 32 KB";
    std::printf("flash.dll image: %zu bytes\n", image.size());
}

TEST(FlashModuleBlock, ExportsFoundInTheMappedBlockMatchTheFileExports)
{
    if (!StoredBlockLoadable()) {
        GTEST_SKIP() << "this build has no in-memory loader";
    }
    FakeFlash::Get();
    FlashModule fromFile(LoadKind::kLibrary);
    FlashModule fromBlock(LoadKind::kStoredBlock);
    ASSERT_TRUE(fromFile.Loaded());
    ASSERT_TRUE(fromBlock.Loaded());
    // The two loads must be separate mappings, or the offset comparison below would prove nothing.
    EXPECT_NE(fromFile.Base(), fromBlock.Base());
    for (const char* name : kExportNames) {
        auto inFile = reinterpret_cast<std::uintptr_t>(fromFile.Export(name));
        auto inBlock = reinterpret_cast<std::uintptr_t>(fromBlock.Export(name));
        ASSERT_NE(inFile, 0u) << name;
        ASSERT_NE(inBlock, 0u) << name;
        // Each export lies at the same offset from its module's base, so the lookup in the mapped
        // block resolves addresses as the system loader does.
        EXPECT_EQ(inBlock - fromBlock.Base(), inFile - fromFile.Base()) << name;
    }
    // Names that are not exported give null from the block's lookup.
    EXPECT_EQ(fromBlock.Export("createflash"), nullptr);
    EXPECT_EQ(fromBlock.Export("DllMain"), nullptr);
}

}  // namespace
}  // namespace jv::flash::test
