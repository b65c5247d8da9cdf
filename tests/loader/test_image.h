// Builds PE32 and PE32+ DLL files in memory for the mapper's tests. A test writes the image as
// it should look once mapped at ImageBase into `memory` (by RVA), declares sections over it,
// and Build lays out the file: headers, then each section's raw bytes taken from `memory`.
#pragma once

#include "loader/module_host.h"
#include "loader/pe_headers.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace jv::pe::testing {

struct TestSection {
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t sizeOfRawData;
    std::uint32_t pointerToRawData = 0;  // 0: placed by Build
};

class TestImage {
public:
    explicit TestImage(ImageForm form);

    ImageForm form;
    std::uint64_t imageBase;
    std::uint32_t sizeOfImage = 0x4000;
    std::uint32_t sectionAlignment = 0x1000;
    std::uint16_t characteristics = 0x2102;  // executable image, 32-bit words, DLL
    std::uint32_t entryPoint = 0;
    std::int32_t lfanew = 0x80;
    std::array<DataDirectory, 16> directories{};
    std::vector<TestSection> sections;
    std::vector<std::uint8_t> memory;

    void Put16(std::uint32_t rva, std::uint16_t value);
    void Put32(std::uint32_t rva, std::uint32_t value);
    void Put64(std::uint32_t rva, std::uint64_t value);
    // An address-sized slot of the form (import thunk).
    void PutSlot(std::uint32_t rva, std::uint64_t value);
    void PutText(std::uint32_t rva, const std::string& text);
    std::uint32_t Get32(std::uint32_t rva) const;
    std::uint64_t Get64(std::uint32_t rva) const;

    std::uint32_t SlotSize() const { return form == ImageForm::kPe32 ? 4 : 8; }
    std::uint64_t OrdinalFlag() const { return form == ImageForm::kPe32 ? 0x80000000ull : 1ull << 63; }

    // One data section covering [0x1000, sizeOfImage), all of it raw data.
    void AddDataSection();
    std::vector<std::uint8_t> Build() const;

private:
    void Reach(std::uint64_t end);
};

}  // namespace jv::pe::testing
