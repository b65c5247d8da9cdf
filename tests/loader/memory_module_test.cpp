// The process binding with real memory and real code: a C++ DLL built by this build is read
// from its file, mapped from memory, called through CallAddress and unmapped. Its imports come from
// a library beside the test, which the mapper takes only once the process has it: by name it looks
// in the system folder alone.
#include "loader/memory_module.h"
#include "tests/loader/test_image.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace jv {
namespace {

using pe::ImageForm;
using pe::testing::TestImage;

constexpr ImageForm kOwnForm = sizeof(void*) == 8 ? ImageForm::kPe32Plus : ImageForm::kPe32;
constexpr ImageForm kOtherForm = sizeof(void*) == 8 ? ImageForm::kPe32 : ImageForm::kPe32Plus;

std::filesystem::path NextToExecutable(const wchar_t* name)
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return std::filesystem::path(exe).replace_filename(name);
}

std::vector<std::uint8_t> ReadNextToExecutable(const wchar_t* name)
{
    std::ifstream in(NextToExecutable(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether committed memory of an allocation that starts at `address` exists. (Not "is free":
// under WoW64 Wine reports its own reservations there, which VirtualAlloc still hands out.)
bool IsMapped(std::uintptr_t address)
{
    MEMORY_BASIC_INFORMATION info{};
    return VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info) == sizeof info &&
           info.State == MEM_COMMIT && info.AllocationBase == reinterpret_cast<void*>(address);
}

class MemoryModule : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sample = ReadNextToExecutable(L"jv_loader_sample.dll"); }
    // The sample's library, loaded by the process (every test but the one that checks the mapper
    // does not look beside the program).
    void SetUp() override
    {
        if (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) !=
            "ImportsComeFromTheSystemFolderOrTheProcess") {
            ASSERT_NE(LoadLibraryW(NextToExecutable(L"jv_loader_dep.dll").c_str()), nullptr);
        }
    }
    static std::vector<std::uint8_t> sample;

    static std::uintptr_t Call(ModuleBase base, const char* name, std::uintptr_t a1 = 0, std::uintptr_t a2 = 0,
                               std::uintptr_t a3 = 0, std::uintptr_t a4 = 0, std::uintptr_t a5 = 0,
                               std::uintptr_t a6 = 0)
    {
        const std::uintptr_t address = FindModuleExport(base, name);
        EXPECT_NE(address, 0u) << name;
        return address == 0 ? 0 : CallAddress(address, a1, a2, a3, a4, a5, a6);
    }
};

std::vector<std::uint8_t> MemoryModule::sample;

// Runs first: the library beside the program is neither loaded nor used, and the mapping fails;
// once the process has loaded it, the mapper takes it. (Run alone after the others, it finds the
// library loaded already.)
TEST_F(MemoryModule, ImportsComeFromTheSystemFolderOrTheProcess)
{
    ASSERT_GT(sample.size(), 1024u);
    ASSERT_EQ(GetModuleHandleA("jv_loader_dep.dll"), nullptr);
    EXPECT_EQ(LoadModuleImage(sample), 0u);
    EXPECT_EQ(GetModuleHandleA("jv_loader_dep.dll"), nullptr) << "loaded from the program's folder";

    ASSERT_NE(LoadLibraryW(NextToExecutable(L"jv_loader_dep.dll").c_str()), nullptr);
    const ModuleBase base = LoadModuleImage(sample);
    EXPECT_NE(base, 0u);
    EXPECT_TRUE(FreeModuleImage(base));
}

TEST_F(MemoryModule, MapsCallsAndUnmapsASampleDll)
{
    ASSERT_GT(sample.size(), 1024u);
    const ModuleBase base = LoadModuleImage(sample);
    ASSERT_NE(base, 0u);
    // The system never saw the sample.
    EXPECT_EQ(GetModuleHandleA("jv_loader_sample.dll"), nullptr);

    EXPECT_EQ(Call(base, "AttachBase"), base);
    EXPECT_EQ(Call(base, "AttachCount"), 1u + 0xC7 * 0x100);  // one attach, static constructors ran
    EXPECT_EQ(static_cast<int>(Call(base, "WeightedSum6", 1, 2, 3, 4, 5, 6)), 91);
    EXPECT_EQ(static_cast<int>(Call(base, "UseImports", 20)), 40 + 0x5EED + 1);
    const std::string thrown = "thrown inside the mapped image: 5";
    EXPECT_EQ(static_cast<int>(Call(base, "ThrowAndCatch", 5)), static_cast<int>(thrown.size()));
    EXPECT_EQ(static_cast<int>(Call(base, "ThrowAndCatch", 0)), 15);
    EXPECT_EQ(FindModuleExport(base, "attachbase"), 0u);
    EXPECT_EQ(FindModuleExport(base, "NoSuchExport"), 0u);

#if defined(_WIN64)
    const std::uintptr_t code = FindModuleExport(base, "ThrowAndCatch");
    DWORD64 imageBase = 0;
    EXPECT_NE(RtlLookupFunctionEntry(code, &imageBase, nullptr), nullptr);
    EXPECT_EQ(imageBase, base);
#endif

    volatile LONG detached = 0;
    Call(base, "WatchDetach", reinterpret_cast<std::uintptr_t>(&detached));
    EXPECT_TRUE(FreeModuleImage(base));
    EXPECT_EQ(detached, 1);
    EXPECT_FALSE(IsMapped(base));
#if defined(_WIN64)
    EXPECT_EQ(RtlLookupFunctionEntry(code, &imageBase, nullptr), nullptr);
#endif
    EXPECT_FALSE(FreeModuleImage(base));
    EXPECT_EQ(FindModuleExport(base, "AttachBase"), 0u);
}

TEST_F(MemoryModule, SecondMappingIsRelocatedAndIndependent)
{
    const ModuleBase first = LoadModuleImage(sample);
    const ModuleBase second = LoadModuleImage(sample);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    for (const ModuleBase base : {first, second}) {
        EXPECT_EQ(Call(base, "AttachBase"), base);
        EXPECT_EQ(Call(base, "AttachCount"), 1u + 0xC7 * 0x100);
        EXPECT_EQ(static_cast<int>(Call(base, "UseImports", 1)), 2 + 0x5EED + 1);
        EXPECT_EQ(static_cast<int>(Call(base, "ThrowAndCatch", 9)), 33);
    }
    EXPECT_TRUE(FreeModuleImage(second));
    EXPECT_EQ(Call(first, "AttachBase"), first);
    EXPECT_TRUE(FreeModuleImage(first));
}

// A small data-only image of either form, preferring an address that is otherwise unused.
TestImage DataImage(ImageForm form)
{
    TestImage image(form);
    image.imageBase = form == ImageForm::kPe32 ? 0x3F000000 : 0x7F3000000;
    image.characteristics = 0x0102;  // not a DLL: no code runs
    image.AddDataSection();
    image.PutSlot(0x1000, image.imageBase + 0x1010);
    image.Put32(0x3000, 0x1000);
    image.Put32(0x3004, 10);
    image.Put16(0x3008, form == ImageForm::kPe32 ? 0x3000 : 0xA000);  // HIGHLOW or DIR64
    image.directories[pe::kRelocationDirectory] = {0x3000, 10};
    return image;
}

TEST_F(MemoryModule, MapsAtImageBaseOrRelocatesElsewhere)
{
    TestImage image = DataImage(kOwnForm);
    ASSERT_FALSE(IsMapped(image.imageBase));
    const ModuleBase preferred = LoadModuleImage(image.Build());
    ASSERT_EQ(preferred, image.imageBase);
    EXPECT_EQ(*reinterpret_cast<const std::uintptr_t*>(preferred + 0x1000), preferred + 0x1010);

    const ModuleBase moved = LoadModuleImage(image.Build());  // its ImageBase is taken now
    ASSERT_NE(moved, 0u);
    EXPECT_NE(moved, preferred);
    EXPECT_EQ(*reinterpret_cast<const std::uintptr_t*>(moved + 0x1000), moved + 0x1010);
    EXPECT_TRUE(FreeModuleImage(moved));
    EXPECT_TRUE(FreeModuleImage(preferred));
    EXPECT_FALSE(IsMapped(image.imageBase));
}

TEST_F(MemoryModule, FailuresReturnZeroAndLeaveNothingReserved)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
    };
    TestImage missingLibrary = DataImage(kOwnForm);
    missingLibrary.Put32(0x2000 + 12, 0x2100);
    missingLibrary.Put32(0x2000 + 16, 0x2200);
    missingLibrary.PutText(0x2100, "jv_no_such_library.dll");
    missingLibrary.PutSlot(0x2200, missingLibrary.OrdinalFlag() | 1);
    missingLibrary.directories[pe::kImportDirectory] = {0x2000, 40};
    TestImage missingFunction = missingLibrary;
    missingFunction.PutText(0x2100, "KERNEL32.dll");
    missingFunction.PutSlot(0x2200, 0x2300);
    missingFunction.PutText(0x2302, "NoSuchKernelFunction");
    TestImage otherForm = DataImage(kOtherForm);
    otherForm.imageBase = missingLibrary.imageBase;

    const Case cases[] = {
        {"empty block", {}},
        {"missing library", missingLibrary.Build()},
        {"missing function", missingFunction.Build()},
        {"image of the other machine", otherForm.Build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadModuleImage(c.block), 0u);
        EXPECT_FALSE(IsMapped(missingLibrary.imageBase));
    }
    EXPECT_EQ(GetModuleHandleA("jv_no_such_library.dll"), nullptr);
}

TEST_F(MemoryModule, ForeignAddressesAreNeitherReadNorReleased)
{
    int local = 0;
    const auto stackAddress = reinterpret_cast<std::uintptr_t>(&local);
    const auto exeBase = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    EXPECT_EQ(FindModuleExport(0, "AttachBase"), 0u);
    EXPECT_FALSE(FreeModuleImage(0));
    EXPECT_EQ(FindModuleExport(stackAddress, "AttachBase"), 0u);
    EXPECT_FALSE(FreeModuleImage(stackAddress));
    EXPECT_EQ(FindModuleExport(0x7FFE0000, "AttachBase"), 0u);  // shared user data, not an allocation of ours
    // Modules the system mapped are not ours to read or release.
    EXPECT_EQ(FindModuleExport(exeBase, "main"), 0u);
    EXPECT_FALSE(FreeModuleImage(exeBase));
}

}  // namespace
}  // namespace jv
