// The stored form of flash.dll in the program's read-only data.
#include "player/flash_host/flash_module_block.h"
#include "tests/player/flash_host/flash_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <fstream>
#include <iterator>
#include <vector>

namespace jv::flash::test {
namespace {

// Reads the whole file as raw bytes. A file that is missing or cannot be read gives an empty
// vector, which the callers' size assertions then catch.
std::vector<std::uint8_t> ReadFile(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads a 32-bit word in host byte order through memcpy, so block header fields can be read at any
// offset whatever its alignment.
std::uint32_t Word(const std::uint8_t* bytes)
{
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The stored block must be an eight-byte header, the word 1 and then the image length, followed by
// the image bytes exactly as the build wrote flash.dll to the executable's folder.
TEST(FlashModuleBlock, HoldsOneAndTheLengthThenTheBuiltImage)
{
    std::vector<std::uint8_t> image = ReadFile(ExeFolder() + L"flash.dll");
    ASSERT_FALSE(image.empty());
    std::span<const std::uint8_t> block = StoredModuleBlock();
    // The header adds eight bytes, so a 20000-byte flash.dll must give a 20008-byte block.
    ASSERT_EQ(block.size(), image.size() + 8);
    EXPECT_EQ(Word(block.data()), 1u);
    EXPECT_EQ(Word(block.data() + 4), image.size());
    // StoredModuleImage must be the part after the header; std::equal compares image.size() bytes
    // from its start.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), StoredModuleImage().begin()));
    EXPECT_LT(image.size(), 32u * 1024) << "flash.dll should stay under 32 KB";
    std::printf("flash.dll image: %zu bytes\n", image.size());
}

// Loading the module as an ordinary library and loading it from the stored block must give two
// separate mappings that place every export at the same offset from their own base.
TEST(FlashModuleBlock, ExportsFoundInTheMappedBlockMatchTheFileExports)
{
    FakeFlash::Get();
    FlashModule fromFile(LoadKind::kLibrary);
    FlashModule fromBlock(LoadKind::kStoredBlock);
    ASSERT_TRUE(fromFile.Loaded());
    ASSERT_TRUE(fromBlock.Loaded());
    // Different bases show that the block load made a mapping of its own rather than reusing the
    // library.
    EXPECT_NE(fromFile.Base(), fromBlock.Base());
    for (const char* name : kExportNames) {
        auto inFile = reinterpret_cast<std::uintptr_t>(fromFile.Export(name));
        auto inBlock = reinterpret_cast<std::uintptr_t>(fromBlock.Export(name));
        ASSERT_NE(inFile, 0u) << name;
        ASSERT_NE(inBlock, 0u) << name;
        // Offsets are compared, not addresses, because the two mappings sit at different bases.
        EXPECT_EQ(inBlock - fromBlock.Base(), inFile - fromFile.Base()) << name;
    }
    // The block lookup finds only names in the export table: a name that differs from an export
    // only in case, and the entry point's name, both give null.
    EXPECT_EQ(fromBlock.Export("createflash"), nullptr);
    EXPECT_EQ(fromBlock.Export("DllMain"), nullptr);
}

// The image as built: what the in-memory loader and a small, self-contained module need.
class FlashImageLayout : public ::testing::Test {
protected:
    // Only the DOS header's e_lfanew is followed to reach the NT headers; every test reads the
    // image through nt and At.
    void SetUp() override
    {
        image = ReadFile(ExeFolder() + L"flash.dll");
        ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER));
        auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
        nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image.data() + dos->e_lfanew);
    }

    // File bytes at a relative virtual address.
    const std::uint8_t* At(DWORD rva) const
    {
        // Finds the section whose range [VirtualAddress, VirtualAddress + SizeOfRawData) holds the
        // RVA. For example, a section at 0x1000 with raw data at file offset 0x400 maps RVA 0x1010
        // to offset 0x410. RVAs in the headers or beyond a section's raw data give null.
        const auto* section = IMAGE_FIRST_SECTION(nt);
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
            if (rva >= section->VirtualAddress && rva < section->VirtualAddress + section->SizeOfRawData)
                return image.data() + section->PointerToRawData + (rva - section->VirtualAddress);
        }
        return nullptr;
    }
    const char* Text(DWORD rva) const { return reinterpret_cast<const char*>(At(rva)); }

    std::vector<std::uint8_t> image;
    const IMAGE_NT_HEADERS* nt = nullptr;
};

TEST_F(FlashImageLayout, ExportsSixUndecoratedNamesWithAlphabeticalOrdinals)
{
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(At(entry.VirtualAddress));
    ASSERT_NE(exports, nullptr);
    EXPECT_STREQ(Text(exports->Name), "flash.dll");
    // With Base 1, ordinals[i] == i means that name i refers to the i-th entry of the address
    // table. The names must come in the order of kExportNames.
    EXPECT_EQ(exports->Base, 1u);
    ASSERT_EQ(exports->NumberOfNames, 6u);
    ASSERT_EQ(exports->NumberOfFunctions, 6u);
    auto* names = reinterpret_cast<const DWORD*>(At(exports->AddressOfNames));
    auto* ordinals = reinterpret_cast<const WORD*>(At(exports->AddressOfNameOrdinals));
    // The in-memory loader walks the names from the first one on and pairs the i-th name with
    // the i-th address: the names must lie back to back, each with its own ordinal.
    const char* expected = Text(names[0]);
    for (DWORD i = 0; i < 6; ++i) {
        EXPECT_STREQ(Text(names[i]), kExportNames[i]);
        // Pointers are compared here, not text: each name must begin right after the previous
        // name's terminator. A 10-character first name puts the second name 11 bytes later.
        EXPECT_EQ(Text(names[i]), expected) << kExportNames[i];
        EXPECT_EQ(ordinals[i], i) << kExportNames[i];
        expected += std::strlen(kExportNames[i]) + 1;
    }
}

TEST_F(FlashImageLayout, ImportsOnlySystemLibrariesAndAtlByOrdinal)
{
    // The image must have no TLS directory and must be marked as a DLL. It must carry base
    // relocations so that a mapping at a base other than the preferred one, as with the stored
    // block, can be fixed up.
    EXPECT_EQ(nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS].Size, 0u);
    EXPECT_GT(nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size, 0u);
    EXPECT_TRUE(nt->FileHeader.Characteristics & IMAGE_FILE_DLL);

    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(At(entry.VirtualAddress));
    ASSERT_NE(descriptor, nullptr);
    const std::vector<std::string> allowed = {"KERNEL32.DLL", "USER32.DLL", "OLE32.DLL", "OLEAUT32.DLL", "ATL.DLL"};
    std::vector<std::uint64_t> atlOrdinals;
    // The import descriptor array ends with a zeroed entry, detected here by a FirstThunk of 0.
    for (; descriptor->FirstThunk != 0; ++descriptor) {
        // Names are upper-cased before comparing, since an import table may spell a DLL name in
        // any case.
        std::string library = Text(descriptor->Name);
        for (char& c : library)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), library), allowed.end()) << library;
        if (library != "ATL.DLL")
            continue;
        // Walks ATL's thunks up to the zero terminator. Each one must import by ordinal.
        for (auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA*>(At(descriptor->FirstThunk));
             thunk->u1.Ordinal != 0; ++thunk) {
            ASSERT_TRUE(IMAGE_SNAP_BY_ORDINAL(thunk->u1.Ordinal));
            atlOrdinals.push_back(IMAGE_ORDINAL(thunk->u1.Ordinal));
        }
    }
    // Sorting makes the check independent of table order. Exactly 42 and 47 must appear, with no
    // other ordinals and no repeats.
    std::sort(atlOrdinals.begin(), atlOrdinals.end());
    EXPECT_EQ(atlOrdinals, (std::vector<std::uint64_t>{42, 47}));
}

}  // namespace
}  // namespace jv::flash::test
