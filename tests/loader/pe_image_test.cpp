// The image mapper against a fake host: every byte of the mapping, every relocation target,
// import slot and entry point call is checked, for 32-bit and 64-bit images.
#include "loader/pe_image.h"
#include "tests/loader/fake_module_host.h"
#include "tests/loader/test_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace jv::pe {

// Found by gtest through argument-dependent lookup, so failures of parameterised tests name the
// form instead of dumping its bytes.
void PrintTo(ImageForm form, std::ostream* out)
{
    *out << (form == ImageForm::kPe32 ? "PE32" : "PE32+");
}

namespace testing {
namespace {

// Equals `FakeModuleHost::anywhereAddress` by default: where an image lands when its preferred
// base is taken.
constexpr std::uint64_t kAnywhere = 0x00500000;

// Little-endian. The top byte is widened first because a promoted `uint8_t` shifted by 24 would
// overflow `int` for bytes of 0x80 and up.
std::uint32_t Read32For(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Suffix for the instantiated test names, for example `Forms/PeImage.LinksImports.../Pe32Plus`.
std::string FormName(const ::testing::TestParamInfo<ImageForm>& info)
{
    return info.param == ImageForm::kPe32 ? "Pe32" : "Pe32Plus";
}

// A mapped image's bytes from RVA 0x1000 on, to compare with TestImage::memory.
std::vector<std::uint8_t> Body(FakeModuleHost& host, std::uint64_t base)
{
    // Skips the first page, the headers, which other tests check on their own. `at` throws when
    // the base has no mapping.
    const auto& mapping = host.mappings.at(base);
    return {mapping.begin() + 0x1000, mapping.end()};
}

// Takes the image by value so padding `memory` to `sizeOfImage` with zeros leaves the caller's
// copy as it was.
std::vector<std::uint8_t> ExpectedBody(TestImage image)
{
    image.memory.resize(image.sizeOfImage);
    return {image.memory.begin() + 0x1000, image.memory.end()};
}

class PeImage : public ::testing::TestWithParam<ImageForm> {
protected:
    // Declared before `image`, which is built from it, so it is set first.
    ImageForm form = GetParam();
    TestImage image{form};
    FakeModuleHost host;

    // Every test starts from an image with one data section, mapped into the fixture's own `host`.
    PeImage() { image.AddDataSection(); }

    // Uses the fixture's host. Tests that need an untouched host for each case make a fresh
    // `FakeModuleHost`.
    std::uint64_t Load() { return LoadModuleImage(host, form, image.Build()); }
    std::uint64_t Load(const std::vector<std::uint8_t>& file) { return LoadModuleImage(host, form, file); }
};

// Each `TEST_P` below runs once for 32-bit and once for 64-bit images.
INSTANTIATE_TEST_SUITE_P(Forms, PeImage, ::testing::Values(ImageForm::kPe32, ImageForm::kPe32Plus), FormName);

TEST_P(PeImage, RefusesMalformedBlocksLeavingNothingReserved)
{
    // The NT headers start at 0x80 in built images: the cases below cut the file one byte short of
    // them, or one byte short of the first 40-byte section header.
    const std::uint32_t ntSize = NtHeadersSize(form);
    struct Case {
        std::string name;
        std::function<void(TestImage&)> editImage;
        std::function<void(std::vector<std::uint8_t>&)> editFile;
    };
    auto noImageEdit = [](TestImage&) {};
    auto noFileEdit = [](std::vector<std::uint8_t>&) {};
    // The file edits poke fixed offsets: byte 63 is the top byte of e_lfanew at 0x3C, so 0x80
    // makes it negative; 0x81 lies inside the "PE\0\0" signature at 0x80; 0x80 + 25 is the high
    // byte of the optional header's Magic (4 signature bytes plus the 20-byte file header come
    // first), and 0x01 ^ 0x03 = 0x02.
    const std::vector<Case> cases = {
        {"empty block", noImageEdit, [](auto& f) { f.clear(); }},
        {"63 bytes", noImageEdit, [](auto& f) { f.resize(63); }},
        {"no MZ", noImageEdit, [](auto& f) { f[0] = 'X'; }},
        {"NT headers past the end", noImageEdit, [&](auto& f) { f.resize(0x80 + ntSize - 1); }},
        {"section table past the end", noImageEdit, [&](auto& f) { f.resize(0x80 + ntSize + 39); }},
        {"negative e_lfanew", noImageEdit, [](auto& f) { f[63] = 0x80; }},
        {"bad PE signature", noImageEdit, [](auto& f) { f[0x81] = 'Q'; }},
        {"image of the other form", noImageEdit, [](auto& f) { f[0x80 + 25] ^= 0x03; }},  // 0x10B <-> 0x20B
        {"not an executable image", [](TestImage& i) { i.characteristics &= ~0x0002; }, noFileEdit},
        {"image size 0",
         [](TestImage& i) {
             // The sections go too, so that only the size can be what is refused.
             i.sizeOfImage = 0;
             i.sections.clear();
         },
         noFileEdit},
        {"section alignment 0", [](TestImage& i) { i.sectionAlignment = 0; }, noFileEdit},
        {"headers larger than the image",
         [](TestImage& i) {
             // 0x100 bytes cannot hold 0x80 bytes plus the NT headers, so the headers alone exceed
             // the image.
             i.sizeOfImage = 0x100;
             i.sections.clear();
         },
         noFileEdit},
        {"raw data beyond the block", noImageEdit, [](auto& f) { f.pop_back(); }},
        {"image larger than memory allows", [](TestImage& i) { i.sizeOfImage = 0x7FFFF000; }, noFileEdit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage edited = image;
        c.editImage(edited);
        std::vector<std::uint8_t> file = edited.Build();
        c.editFile(file);
        FakeModuleHost fresh;
        // Each case gets a fresh host, so any reservation left behind or any entry point call
        // shows in it.
        EXPECT_EQ(LoadModuleImage(fresh, form, file), 0u);
        EXPECT_TRUE(fresh.mappings.empty());
        EXPECT_TRUE(fresh.entryCalls.empty());
    }
}

TEST_P(PeImage, RefusesImagesThatOverwriteTheirOwnHeaders)
{
    TestImage overlapping = image;
    // RVA 0x10 with 0x100 bytes spans the NT headers at 0x80.
    overlapping.sections.push_back({0x10, 0x100, 0x100});  // section data on the NT headers
    TestImage relocating = image;
    // Page RVA 4 with entry 0x3038 (type 3, HIGHLOW, offset 0x38) targets RVA 4 + 0x38 = 0x3C, the
    // e_lfanew field.
    relocating.Put32(0x3000, 4);  // a relocation of e_lfanew
    relocating.Put32(0x3004, 10);
    relocating.Put16(0x3008, 0x3038);
    relocating.directories[kRelocationDirectory] = {0x3000, 10};
    for (const TestImage* bad : {&overlapping, &relocating}) {
        SCOPED_TRACE(bad == &overlapping ? "section on the headers" : "relocation of a header field");
        FakeModuleHost fresh;
        // Taking the preferred base moves the image, so its relocations are applied with a nonzero
        // distance.
        fresh.takenAddresses.insert(image.imageBase);
        EXPECT_EQ(LoadModuleImage(fresh, form, bad->Build()), 0u);
        EXPECT_TRUE(fresh.mappings.empty());
    }
}

TEST_P(PeImage, MapsImageSizeFromSectionEndsAndSizeOfImage)
{
    struct Case {
        std::uint32_t sizeOfImage, virtualSize, sizeOfRawData, mapped;
    };
    // With 0x1000 alignment: 0x200 raw bytes round to 0x1000, so the section ends at 0x2000.
    // 0x13000 keeps only 0x3000, ending at 0x4000. 0x17000 beats a 0x2000 section end. 0x1200 raw
    // bytes round to 0x2000 and beat VirtualSize 0x10 and SizeOfImage 0x1000, ending at 0x3000.
    const Case cases[] = {
        {0, 0, 0x200, 0x2000},           // raw data rounded up to the alignment
        {0, 0x13000, 0, 0x4000},         // only the low 16 bits of VirtualSize count
        {0x17000, 0x13000, 0, 0x17000},  // SizeOfImage larger
        {0x1000, 0x10, 0x1200, 0x3000},  // raw size larger than VirtualSize
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.virtualSize);
        TestImage sized(form);
        sized.sizeOfImage = c.sizeOfImage;
        sized.sections = {{0x1000, c.virtualSize, c.sizeOfRawData}};
        sized.Put32(0x1000, 0xA1B2C3D4);
        FakeModuleHost fresh;
        const std::uint64_t base = LoadModuleImage(fresh, form, sized.Build());
        ASSERT_EQ(base, sized.imageBase);
        EXPECT_EQ(fresh.mappings.at(base).size(), c.mapped);
        if (c.sizeOfRawData > 0) {
            // 0xD4 is the low byte of 0xA1B2C3D4 stored little-endian, so the section's file bytes
            // reached RVA 0x1000.
            EXPECT_EQ(fresh.mappings.at(base)[0x1000], 0xD4);
        }
    }
}

TEST_P(PeImage, CopiesHeadersAndSectionsAndLeavesTheRestZero)
{
    // The middle section has no file bytes and must stay zero. The last one has 0x200 raw bytes
    // against a VirtualSize of 0x10, and all 0x200 are expected to be copied.
    image.sections = {{0x1000, 0x100, 0x200}, {0x2000, 0x1000, 0}, {0x3000, 0x10, 0x200}};
    for (std::uint32_t i = 0; i < 0x200; ++i) {
        image.memory.resize(0x4000);
        image.memory[0x1000 + i] = static_cast<std::uint8_t>(i * 7 + 1);
        image.memory[0x3000 + i] = static_cast<std::uint8_t>(i * 3 + 2);
    }
    const std::vector<std::uint8_t> file = image.Build();
    const std::uint64_t base = Load(file);
    ASSERT_EQ(base, image.imageBase);
    const auto& mapping = host.mappings.at(base);
    // Headers through the end of the three 40-byte section headers must match the file byte for
    // byte, and the rest of the first page must be zero.
    const std::size_t headersEnd = 0x80 + NtHeadersSize(form) + 3 * 40;
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + headersEnd, mapping.begin()));
    EXPECT_TRUE(std::all_of(mapping.begin() + headersEnd, mapping.begin() + 0x1000, [](auto b) { return b == 0; }));
    EXPECT_EQ(Body(host, base), ExpectedBody(image));
}

TEST_P(PeImage, RelocatesByTheDistanceFromImageBaseWithWrapAround)
{
    const bool pe32 = form == ImageForm::kPe32;
    // Relocation entries: 0x3000 is HIGHLOW at offset 0, 0xA008 is DIR64 at offset 8, 0x3010 is
    // HIGHLOW at 0x10, and 0x0000 is padding. The block is 8 header bytes plus four 2-byte entries
    // = 16, and the directory's 24 bytes take in 8 zero bytes after it.
    image.Put32(0x1000, pe32 ? 0x10001234 : 0x80001234);  // HIGHLOW
    image.Put64(0x1008, image.imageBase + 0x1234);        // DIR64: applied to 64-bit images only
    image.Put32(0x1010, 0x00000010);                      // HIGHLOW below the base: wraps
    image.Put32(0x3000, 0x1000);
    image.Put32(0x3004, 16);
    image.Put16(0x3008, 0x3000);
    image.Put16(0x300A, 0xA008);
    image.Put16(0x300C, 0x3010);
    image.Put16(0x300E, 0x0000);
    image.directories[kRelocationDirectory] = {0x3000, 24};

    // At the preferred base every adjustment adds 0.
    const std::uint64_t preferred = Load();
    // Unchanged bytes prove that a zero distance leaves every target as it was.
    ASSERT_EQ(preferred, image.imageBase);
    EXPECT_EQ(Body(host, preferred), ExpectedBody(image));

    FakeModuleHost moved;
    moved.takenAddresses.insert(image.imageBase);
    const std::uint64_t base = LoadModuleImage(moved, form, image.Build());
    ASSERT_EQ(base, kAnywhere);
    TestImage expected = image;
    // 32-bit base 0x10000000: 0x10001234 + (0x00500000 - 0x10000000) = 0x00501234, and 0x10 + that
    // distance wraps modulo 2^32 to 0xF0500010. The DIR64 value at 0x1008 is not touched.
    if (pe32) {
        expected.Put32(0x1000, 0x00501234);
        expected.Put32(0x1010, 0xF0500010);
    } else {
        expected.Put32(0x1000, 0x00501234);
        expected.Put64(0x1008, 0x501234);
        expected.Put32(0x1010, 0x80500010);
    }
    EXPECT_EQ(Body(moved, base), ExpectedBody(expected));
}

TEST_P(PeImage, RelocationWalkEndsAtTheZeroHeaderWhateverTheDirectorySize)
{
    image.Put32(0x1000, 0x11111111);
    image.Put32(0x1004, 0x22222222);
    // One HIGHLOW entry and one padding entry, then a second block right behind it.
    image.Put32(0x3000, 0x1000);
    // Block size 12 is the 8-byte header plus two entries. The second block starts at 0x300C, and
    // its header ends at 0x3018, where the zero header lies.
    image.Put32(0x3004, 12);
    image.Put16(0x3008, 0x3000);
    image.Put16(0x300A, 0x0000);
    image.Put32(0x300C, 0x1000);
    image.Put32(0x3010, 12);
    image.Put16(0x3014, 0x3004);
    // A zero header, then a block that must never be reached.
    image.Put32(0x3024, 0x1000);
    image.Put32(0x3028, 10);
    image.Put16(0x302C, 0x3008);
    // Would change only if the unreachable block at 0x3024 were applied.
    image.Put32(0x1008, 0x33333333);
    const auto moved = [](std::uint32_t value, const TestImage& i) {
        // The same modular distance the mapper applies, truncated to 32 bits as HIGHLOW is.
        return static_cast<std::uint32_t>(value + kAnywhere - i.imageBase);
    };

    // The Size only says whether relocation runs: one that ends inside the first block, after
    // it, or beyond the zero header gives the same walk.
    for (const std::uint32_t size : {1u, 12u, 0x100u}) {
        SCOPED_TRACE(size);
        TestImage relocated = image;
        relocated.directories[kRelocationDirectory] = {0x3000, size};
        // Shadows the fixture's host, so each size starts empty.
        FakeModuleHost host;
        host.takenAddresses.insert(image.imageBase);
        const std::uint64_t base = LoadModuleImage(host, form, relocated.Build());
        ASSERT_EQ(base, kAnywhere);
        TestImage expected = relocated;
        expected.Put32(0x1000, moved(0x11111111, image));
        expected.Put32(0x1004, moved(0x22222222, image));
        EXPECT_EQ(Body(host, base), ExpectedBody(expected));
    }
}

TEST_P(PeImage, MalformedRelocationsFailAndRelease)
{
    struct Case {
        std::string name;
        std::uint32_t blockSize;
        std::uint16_t entry;
        std::uint32_t pageRva;
    };
    // Block size 4 is less than its 8-byte header. 0x2000 bytes from 0x3000 run past the image end
    // at 0x4000. Entry 0x3FFE (HIGHLOW at offset 0xFFE) on page 0x3000 writes four bytes from
    // 0x3FFE, crossing that end.
    const Case cases[] = {
        {"block shorter than its header", 4, 0x3000, 0x1000},
        {"block running past the image", 0x2000, 0x3000, 0x1000},
        {"target outside the image", 10, 0x3FFE, 0x3000},
    };
    std::vector<TestImage> bad;
    for (const Case& c : cases) {
        bad.push_back(image);
        bad.back().Put32(0x3000, c.pageRva);
        bad.back().Put32(0x3004, c.blockSize);
        bad.back().Put16(0x3008, c.entry);
        bad.back().directories[kRelocationDirectory] = {0x3000, 0x100};
    }
    // Blocks that run to the end of the mapping with no zero header after them, whatever the
    // directory's Size says: the walk would have to read past the mapping.
    bad.push_back(image);
    // 0x3FF0 + 16 = 0x4000 exactly, leaving no room for the zero header that ends the walk.
    bad.back().Put32(0x3FF0, 0x1000);
    bad.back().Put32(0x3FF4, 16);
    bad.back().Put16(0x3FF8, 0x3000);
    bad.back().directories[kRelocationDirectory] = {0x3FF0, 16};
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i < std::size(cases) ? cases[i].name : "no zero header before the end of the mapping");
        FakeModuleHost fresh;
        EXPECT_EQ(LoadModuleImage(fresh, form, bad[i].Build()), 0u);
        EXPECT_TRUE(fresh.mappings.empty());
        // One release each: the image was reserved before the relocations were read, and that one
        // reservation is returned.
        EXPECT_EQ(fresh.releases.size(), 1u);
    }
}

// Two descriptors without OriginalFirstThunk: KERNEL32.dll by name, ATL.DLL by ordinal 47.
void AddImports(TestImage& image)
{
    // Descriptors are 20 bytes, with Name at +12 and FirstThunk at +16. The 60-byte directory
    // holds two of them and a zero third one that ends the list.
    image.Put32(0x2000 + 12, 0x2100);
    image.Put32(0x2000 + 16, 0x2200);
    image.Put32(0x2014 + 12, 0x2110);
    image.Put32(0x2014 + 16, 0x2240);
    image.PutText(0x2100, "KERNEL32.dll");
    image.PutText(0x2110, "ATL.DLL");
    // Name imports point to a hint/name entry: a 2-byte hint at 0x2300 or 0x2320, then the text 2
    // bytes later.
    image.PutSlot(0x2200, 0x2300);
    image.PutSlot(0x2200 + image.SlotSize(), 0x2320);
    image.PutSlot(0x2240, image.OrdinalFlag() | 47);
    image.Put16(0x2300, 0x0123);  // hint, skipped
    image.PutText(0x2302, "GetProcAddress");
    image.Put16(0x2320, 0x0456);
    image.PutText(0x2322, "LoadLibraryA");
    image.directories[kImportDirectory] = {0x2000, 60};
}

struct Libraries {
    std::uint64_t kernel32, atl, getProcAddress, loadLibrary, atlAxGetControl;
};

Libraries ScriptLibraries(FakeModuleHost& host, ImageForm form)
{
    // 64-bit addresses differ in their upper bits so that a mapper storing only 32 bits of a slot
    // would be caught.
    const Libraries l = form == ImageForm::kPe32
                            ? Libraries{0x7B000000, 0x6A000000, 0x7B001230, 0x7B004560, 0x6A00F00D}
                            : Libraries{0x7FF800000000, 0x7FF900000000, 0x7FF800001230, 0x7FF800004560, 0x7FF90000F00D};
    // KERNEL32.dll counts as already in the process and ATL.DLL only as loadable, so only ATL.DLL
    // should reach `LoadNamedLibrary`.
    host.loadedLibraries["KERNEL32.dll"] = l.kernel32;
    host.loadableLibraries["ATL.DLL"] = l.atl;
    host.symbols[{l.kernel32, "GetProcAddress"}] = l.getProcAddress;
    host.symbols[{l.kernel32, "LoadLibraryA"}] = l.loadLibrary;
    host.ordinals[{l.atl, 47}] = l.atlAxGetControl;
    return l;
}

TEST_P(PeImage, LinksImportsByNameAndOrdinalFromTheImportAddressTable)
{
    AddImports(image);
    const Libraries libraries = ScriptLibraries(host, form);
    const std::uint64_t base = Load();
    ASSERT_EQ(base, image.imageBase);

    TestImage expected = image;
    // The slots that held hint/name RVAs and the ordinal now hold the scripted addresses: the
    // table is overwritten in place.
    expected.PutSlot(0x2200, libraries.getProcAddress);
    expected.PutSlot(0x2200 + image.SlotSize(), libraries.loadLibrary);
    expected.PutSlot(0x2240, libraries.atlAxGetControl);
    EXPECT_EQ(Body(host, base), ExpectedBody(expected));
    // A library already in the process is not loaded again.
    EXPECT_EQ(host.libraryLoads, std::vector<std::string>{"ATL.DLL"});
}

TEST_P(PeImage, UnresolvedImportsFailAndRelease)
{
    AddImports(image);
    struct Case {
        std::string name;
        std::function<void(FakeModuleHost&, const Libraries&)> editHost;
        std::function<void(TestImage&)> editImage;
    };
    const std::vector<Case> cases = {
        {"library that cannot be loaded", [](auto& h, auto&) { h.loadableLibraries.clear(); }, [](auto&) {}},
        {"missing function",
         [](auto& h, auto& l) {
             // The first name still resolves, so the failure comes part-way through linking.
             h.symbols.erase({l.kernel32, "LoadLibraryA"});
         },
         [](auto&) {}},
        {"missing ordinal", [](auto& h, auto&) { h.ordinals.clear(); }, [](auto&) {}},
        {"library name outside the image", [](auto&, auto&) {}, [](TestImage& i) { i.Put32(0x2000 + 12, 0x4000); }},
        {"function name outside the image", [](auto&, auto&) {}, [](TestImage& i) { i.PutSlot(0x2200, 0x3FFF); }},
        {"unterminated descriptor list", [](auto&, auto&) {},
         [](TestImage& i) {
             // A 20-byte descriptor at 0x3FF0 crosses the image end at 0x4000, so no zero
             // descriptor can be read.
             i.directories[kImportDirectory] = {0x3FF0, 20};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage edited = image;
        c.editImage(edited);
        FakeModuleHost fresh;
        // The returned addresses let an edit target one symbol of the freshly scripted host.
        c.editHost(fresh, ScriptLibraries(fresh, form));
        EXPECT_EQ(LoadModuleImage(fresh, form, edited.Build()), 0u);
        EXPECT_TRUE(fresh.mappings.empty());
        // Reserved once, released once, and the entry point never ran, since linking failed before
        // attach.
        EXPECT_EQ(fresh.releases.size(), 1u);
        EXPECT_TRUE(fresh.entryCalls.empty());
    }
}

TEST(PeImageForms, OrdinalFlagIsBit31For32BitAndBit63For64BitImages)
{
    // 0x8000002F names ordinal 47 in a 32-bit image; in a 64-bit one it is a name RVA far
    // outside the image.
    for (const ImageForm form : {ImageForm::kPe32, ImageForm::kPe32Plus}) {
        TestImage image(form);
        image.AddDataSection();
        AddImports(image);
        // In 64-bit images bit 63 is clear, so the mapper reads the value as the RVA of a
        // hint/name entry at 0x8000002F, outside the image, and the load fails.
        image.PutSlot(0x2240, 0x8000002F);
        FakeModuleHost host;
        ScriptLibraries(host, form);
        EXPECT_EQ(LoadModuleImage(host, form, image.Build()) != 0, form == ImageForm::kPe32);
    }
}

TEST_P(PeImage, EntryPointSeesAttachAfterLinkingAndDetachAtFree)
{
    AddImports(image);
    const Libraries libraries = ScriptLibraries(host, form);
    image.entryPoint = 0x1100;
    std::uint64_t slotAtAttach = 0;
    // Reads four bytes of slot 0x2240 when attach runs, proving the ordinal import was bound
    // before the entry point ran.
    host.entryPoint = [&](const EntryCall& call) {
        const auto& mapping = host.mappings.at(call.base);
        slotAtAttach = mapping[0x2240] | std::uint64_t{mapping[0x2241]} << 8 | std::uint64_t{mapping[0x2242]} << 16 |
                       std::uint64_t{mapping[0x2243]} << 24;
        return 1;
    };
    const std::uint64_t base = Load();
    ASSERT_EQ(base, image.imageBase);
    // Reason 1 is DLL_PROCESS_ATTACH and 0 is DLL_PROCESS_DETACH, given the entry address and the
    // mapping base.
    EXPECT_EQ(host.entryCalls, (std::vector<EntryCall>{{base + 0x1100, base, 1}}));
    // Only the low 32 bits are read, so only those are compared.
    EXPECT_EQ(slotAtAttach, libraries.atlAxGetControl & 0xFFFFFFFF);

    EXPECT_TRUE(FreeModuleImage(host, form, base));
    EXPECT_EQ(host.entryCalls, (std::vector<EntryCall>{{base + 0x1100, base, 1}, {base + 0x1100, base, 0}}));
    EXPECT_TRUE(host.mappings.empty());
    EXPECT_EQ(host.libraryLoads.size(), 1u);  // nothing unloaded, nothing loaded again
}

TEST_P(PeImage, EntryPointNotificationsByImageKind)
{
    struct Case {
        std::string name;
        std::uint16_t characteristics;
        std::uint32_t entryPoint;
        std::uint64_t attachResult;
        bool loads;
        std::vector<std::uint32_t> reasonsAtLoad;
        std::vector<std::uint32_t> reasonsAtFree;
    };
    // 0x2102 adds the DLL flag 0x2000. A refused attach is followed by a detach before the load
    // fails. 0xFFFFFFFF00000000 counts as FALSE because only the low 32 bits of the result are
    // taken. A non-DLL or an entry point of 0 gets no call, and an entry at 0x4000, the image end,
    // fails with no call at all.
    const Case cases[] = {
        {"DLL refusing attach", 0x2102, 0x1100, 0, false, {1, 0}, {}},
        {"DLL refusing with a 32-bit FALSE", 0x2102, 0x1100, 0xFFFFFFFF00000000, false, {1, 0}, {}},
        {"not a DLL", 0x0102, 0x1100, 1, true, {}, {}},
        {"DLL without entry point", 0x2102, 0, 1, true, {}, {}},
        {"entry point outside the image", 0x2102, 0x4000, 1, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage edited = image;
        edited.characteristics = c.characteristics;
        edited.entryPoint = c.entryPoint;
        FakeModuleHost fresh;
        fresh.entryPoint = [&](const EntryCall& call) {
            EXPECT_EQ(call.base, edited.imageBase);
            EXPECT_EQ(call.address, edited.imageBase + c.entryPoint);
            // Only attach takes the case's result. Detach always returns 1, which plays no part in
            // the outcome.
            return call.reason == 1 ? c.attachResult : 1;
        };
        const std::uint64_t base = LoadModuleImage(fresh, form, edited.Build());
        std::vector<std::uint32_t> reasons;
        for (const EntryCall& call : fresh.entryCalls)
            reasons.push_back(call.reason);
        EXPECT_EQ(reasons, c.reasonsAtLoad);
        EXPECT_EQ(base != 0, c.loads);
        if (!c.loads) {
            EXPECT_TRUE(fresh.mappings.empty());
            continue;
        }
        // Cleared so that only the calls made while freeing are counted.
        fresh.entryCalls.clear();
        EXPECT_TRUE(FreeModuleImage(fresh, form, base));
        EXPECT_TRUE(fresh.entryCalls.empty());
        EXPECT_TRUE(fresh.mappings.empty());
    }
}

// Three names stored out of order and apart, mapped through the name ordinal table.
void AddExports(TestImage& image)
{
    // The names sit in the table as GetIDispatch, CreateFlash, OnProgress with ordinals 3, 0, 2,
    // so they resolve to functions 3 (0x1572), 0 (0x14D7) and 2 (0x1700). Function 1 (0x9999) has
    // no name.
    image.Put32(0x2800 + 20, 4);       // NumberOfFunctions
    image.Put32(0x2800 + 24, 3);       // NumberOfNames
    image.Put32(0x2800 + 28, 0x2840);  // AddressOfFunctions
    image.Put32(0x2800 + 32, 0x2860);  // AddressOfNames
    image.Put32(0x2800 + 36, 0x2870);  // AddressOfNameOrdinals
    const std::uint32_t functions[] = {0x14D7, 0x9999, 0x1700, 0x1572};
    for (std::uint32_t i = 0; i < 4; ++i)
        image.Put32(0x2840 + 4 * i, functions[i]);
    image.Put32(0x2860, 0x2A00);
    image.Put32(0x2864, 0x2900);
    image.Put32(0x2868, 0x2B00);
    image.Put16(0x2870, 3);
    image.Put16(0x2872, 0);
    image.Put16(0x2874, 2);
    image.PutText(0x2A00, "GetIDispatch");
    image.PutText(0x2900, "CreateFlash");
    image.PutText(0x2B00, "OnProgress");
    image.directories[kExportDirectory] = {0x2800, 0x400};
}

TEST_P(PeImage, FindsExportsByNameThroughTheNameOrdinalTable)
{
    AddExports(image);
    // Forces a move, so the results show that exports are added to the actual base, not the
    // preferred one.
    host.takenAddresses.insert(image.imageBase);
    const std::uint64_t base = Load();
    ASSERT_EQ(base, kAnywhere);
    // Matching is exact and case-sensitive: a lower-case name, a prefix, a longer name, the empty
    // string and an unlisted name all give 0.
    const std::pair<const char*, std::uint64_t> lookups[] = {
        {"CreateFlash", base + 0x14D7},
        {"GetIDispatch", base + 0x1572},
        {"OnProgress", base + 0x1700},
        {"createflash", 0},
        {"CreateFlas", 0},
        {"CreateFlashX", 0},
        {"", 0},
        {"FSCommand", 0},
    };
    for (const auto& [name, address] : lookups)
        EXPECT_EQ(FindModuleExport(host, form, base, name), address) << name;
    // A null name, base 0, an address inside the mapping and the wrong form all find nothing.
    EXPECT_EQ(FindModuleExport(host, form, base, nullptr), 0u);
    EXPECT_EQ(FindModuleExport(host, form, 0, "CreateFlash"), 0u);
    EXPECT_EQ(FindModuleExport(host, form, base + 0x1000, "CreateFlash"), 0u);
    EXPECT_EQ(
        FindModuleExport(host, form == ImageForm::kPe32 ? ImageForm::kPe32Plus : ImageForm::kPe32, base, "CreateFlash"),
        0u);
}

TEST_P(PeImage, MalformedExportTablesFindNothingOutsideTheImage)
{
    AddExports(image);
    struct Case {
        std::string name;
        std::function<void(TestImage&)> edit;
        const char* lookup;
        std::uint32_t rva;
    };
    // "name table outside" sets NumberOfNames to 0x40000000, so the name table runs far past the
    // image. A bad first name, or a last name that runs to the image end without a NUL (0x3FFF
    // holds 'A'), still lets CreateFlash, the second name, be found. An ordinal of 4 with only
    // four functions, or a function table at 0x3FFE, finds nothing.
    const std::vector<Case> cases = {
        {"no export directory", [](TestImage& i) { i.directories[kExportDirectory] = {}; }, "CreateFlash", 0},
        {"directory outside the image",
         [](TestImage& i) {
             i.directories[kExportDirectory] = {0x3FF0, 40};
         },
         "CreateFlash", 0},
        {"name table outside the image", [](TestImage& i) { i.Put32(0x2800 + 24, 0x40000000); }, "CreateFlash", 0},
        {"one name outside the image", [](TestImage& i) { i.Put32(0x2860, 0x7FFFFFFF); }, "CreateFlash", 0x14D7},
        {"unterminated last name",
         [](TestImage& i) {
             i.Put32(0x2868, 0x3FFF);
             i.Put16(0x3FFE, 0x4141);
         },
         "CreateFlash", 0x14D7},
        {"ordinal beyond the functions", [](TestImage& i) { i.Put16(0x2872, 4); }, "CreateFlash", 0},
        {"function table outside the image", [](TestImage& i) { i.Put32(0x2800 + 28, 0x3FFE); }, "CreateFlash", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage edited = image;
        c.edit(edited);
        FakeModuleHost fresh;
        const std::uint64_t base = LoadModuleImage(fresh, form, edited.Build());
        // Bad export tables do not stop the load. They only affect the lookups.
        ASSERT_NE(base, 0u);
        EXPECT_EQ(FindModuleExport(fresh, form, base, c.lookup), c.rva == 0 ? 0 : base + c.rva);
    }
}

TEST_P(PeImage, FreeRefusesUnknownBasesAndInvalidHeaders)
{
    // With an entry point, a wrong detach during a refused free would show in `entryCalls`.
    image.entryPoint = 0x1100;
    const std::uint64_t base = Load();
    ASSERT_NE(base, 0u);
    host.entryCalls.clear();
    EXPECT_FALSE(FreeModuleImage(host, form, 0));
    // Only the exact base of a mapping is known. An address inside it is refused.
    EXPECT_FALSE(FreeModuleImage(host, form, base + 0x1000));
    // A corrupted MZ makes the mapped headers invalid, so both free and export lookup refuse them.
    host.mappings.at(base)[0] = 'X';
    EXPECT_FALSE(FreeModuleImage(host, form, base));
    EXPECT_EQ(FindModuleExport(host, form, base, "CreateFlash"), 0u);
    EXPECT_TRUE(host.entryCalls.empty());
    EXPECT_TRUE(host.releases.empty());
    // The refused frees left the mapping in place and released nothing.
    EXPECT_EQ(host.mappings.size(), 1u);
}

TEST_P(PeImage, RegistersUnwindTableOf64BitImagesWhileMapped)
{
    // 36 bytes are three 12-byte function entries, which the host should see as a count of 3.
    image.directories[kExceptionDirectory] = {0x3800, 36};
    image.entryPoint = 0x1100;
    std::size_t tablesAtAttach = 0;
    host.entryPoint = [&](const EntryCall&) {
        tablesAtAttach = host.functionTables.size();
        return 1;
    };
    const std::uint64_t base = Load();
    ASSERT_EQ(base, image.imageBase);
    if (form == ImageForm::kPe32) {
        EXPECT_TRUE(host.functionTables.empty());
        EXPECT_TRUE(FreeModuleImage(host, form, base));
        EXPECT_EQ(host.functionTableDeletes, 0);
        return;
    }
    using Registration = std::pair<const std::uint64_t, std::pair<std::uint32_t, std::uint64_t>>;
    // Registered at base + the directory's RVA, with the entry count and image base.
    EXPECT_EQ(host.functionTables, (std::map<std::uint64_t, std::pair<std::uint32_t, std::uint64_t>>{
                                       Registration{base + 0x3800, {3, base}}}));
    // Already registered when attach ran, so code run at attach can be unwound.
    EXPECT_EQ(tablesAtAttach, 1u);
    EXPECT_TRUE(FreeModuleImage(host, form, base));
    EXPECT_TRUE(host.functionTables.empty());

    // Withdrawn again when attach fails; refused when the table lies outside the image.
    FakeModuleHost refusing;
    // A refused attach must withdraw the table again, so exactly one delete is counted.
    refusing.entryPoint = [](const EntryCall& call) { return call.reason == 1 ? 0 : 1; };
    EXPECT_EQ(LoadModuleImage(refusing, form, image.Build()), 0u);
    EXPECT_TRUE(refusing.functionTables.empty());
    EXPECT_EQ(refusing.functionTableDeletes, 1);
    TestImage outside = image;
    // 0x3FF4 + 24 = 0x400C, past the image end at 0x4000.
    outside.directories[kExceptionDirectory] = {0x3FF4, 24};
    FakeModuleHost fresh;
    EXPECT_EQ(LoadModuleImage(fresh, form, outside.Build()), 0u);
    EXPECT_TRUE(fresh.mappings.empty());
}

// The shape of the stored host module: a packed DLL whose first section has no file bytes and a
// VirtualSize beyond 16 bits, one relocation, an ordinal import from ATL.DLL and six exports.
TEST(PeImageHostModule, PackedModuleShapeMapsRelocatesAndExports)
{
    TestImage image(ImageForm::kPe32);
    // SizeOfImage covers what the first section's VirtualSize of 0x13000 would not, since only its
    // low 16 bits count.
    image.sizeOfImage = 0x17000;
    image.sections = {{0x1000, 0x13000, 0}, {0x14000, 0x2000, 0x1A00}, {0x16000, 0x1000, 0x1000}};
    image.entryPoint = 0x15500;
    // Relocation entry 0x36CD is HIGHLOW at offset 0x6CD of page 0x15000, giving 0x156CD. Moved
    // from 0x10000000 to 0xA80000, 0x10014000 becomes 0xA94000.
    image.Put32(0x156CD, 0x10014000);
    image.Put32(0x16100, 0x15000);  // relocation block for page 0x15000
    image.Put32(0x16104, 12);
    image.Put16(0x16108, 0x36CD);
    image.directories[kRelocationDirectory] = {0x16100, 12};
    // One descriptor plus a zero one make up the 40-byte directory. Its FirstThunk slot at 0x16050
    // holds 0x8000002F, ordinal 47 under the 32-bit flag.
    image.Put32(0x16000 + 12, 0x16040);
    image.Put32(0x16000 + 16, 0x16050);
    image.PutText(0x16040, "ATL.DLL");
    image.Put32(0x16050, 0x8000002F);
    image.directories[kImportDirectory] = {0x16000, 40};
    const char* names[] = {"CreateFlash", "FSCommand", "FlashCall", "GetIDispatch", "OnProgress", "OnReadyStateChange"};
    const std::uint32_t functions[] = {0x14D7, 0x1500, 0x1510, 0x1572, 0x1580, 0x1590};
    image.Put32(0x16200 + 20, 6);
    image.Put32(0x16200 + 24, 6);
    image.Put32(0x16200 + 28, 0x16240);
    image.Put32(0x16200 + 32, 0x16260);
    image.Put32(0x16200 + 36, 0x16280);
    // Names stored back to back, sorted, with ordinal i naming function i. Each step advances by
    // the length plus one for the NUL.
    std::uint32_t text = 0x16300;
    for (std::uint32_t i = 0; i < 6; ++i) {
        image.Put32(0x16240 + 4 * i, functions[i]);
        image.Put32(0x16260 + 4 * i, text);
        image.Put16(0x16280 + 2 * i, static_cast<std::uint16_t>(i));
        image.PutText(text, names[i]);
        text += static_cast<std::uint32_t>(std::string(names[i]).size()) + 1;
    }
    image.directories[kExportDirectory] = {0x16200, 0x200};

    FakeModuleHost host;
    // The preferred base is taken, so the image lands at the scripted "anywhere" address and is
    // relocated.
    host.takenAddresses.insert(0x10000000);
    host.anywhereAddress = 0x00A80000;
    host.loadableLibraries["ATL.DLL"] = 0x6A000000;
    host.ordinals[{0x6A000000, 47}] = 0x6A001234;
    const std::uint64_t base = LoadModuleImage(host, ImageForm::kPe32, image.Build());
    ASSERT_EQ(base, 0x00A80000u);
    const auto& mapping = host.mappings.at(base);
    EXPECT_EQ(mapping.size(), 0x17000u);
    EXPECT_EQ(Read32For(mapping, 0x156CD), 0x00A94000u);
    EXPECT_EQ(Read32For(mapping, 0x16050), 0x6A001234u);
    // Attach only, at base + 0x15500.
    EXPECT_EQ(host.entryCalls, (std::vector<EntryCall>{{base + 0x15500, base, 1}}));
    EXPECT_EQ(FindModuleExport(host, ImageForm::kPe32, base, "CreateFlash"), base + 0x14D7);
    EXPECT_EQ(FindModuleExport(host, ImageForm::kPe32, base, "GetIDispatch"), base + 0x1572);
    EXPECT_EQ(FindModuleExport(host, ImageForm::kPe32, base, "getidispatch"), 0u);
    EXPECT_TRUE(FreeModuleImage(host, ImageForm::kPe32, base));
    // Freeing ends with a detach at the same entry address.
    EXPECT_EQ(host.entryCalls.back(), (EntryCall{base + 0x15500, base, 0}));
}

}  // namespace
}  // namespace testing
}  // namespace jv::pe
