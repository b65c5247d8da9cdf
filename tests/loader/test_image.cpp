#include "tests/loader/test_image.h"

#include <algorithm>

namespace jv::pe::testing {
namespace {

constexpr std::uint32_t kFileAlignment = 0x200;

std::uint32_t AlignUp(std::uint64_t value, std::uint32_t alignment)
{
    return static_cast<std::uint32_t>((value + alignment - 1) / alignment * alignment);
}

void Store(std::vector<std::uint8_t>& bytes, std::uint64_t at, std::uint64_t value, int width)
{
    if (bytes.size() < at + width)
        bytes.resize(at + width);
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

TestImage::TestImage(ImageForm imageForm)
    : form(imageForm), imageBase(imageForm == ImageForm::kPe32 ? 0x10000000ull : 0x180000000ull)
{ }

void TestImage::Reach(std::uint64_t end)
{
    if (memory.size() < end)
        memory.resize(end);
}

void TestImage::Put16(std::uint32_t rva, std::uint16_t value)
{
    Store(memory, rva, value, 2);
}
void TestImage::Put32(std::uint32_t rva, std::uint32_t value)
{
    Store(memory, rva, value, 4);
}
void TestImage::Put64(std::uint32_t rva, std::uint64_t value)
{
    Store(memory, rva, value, 8);
}
void TestImage::PutSlot(std::uint32_t rva, std::uint64_t value)
{
    Store(memory, rva, value, SlotSize());
}

void TestImage::PutText(std::uint32_t rva, const std::string& text)
{
    Reach(std::uint64_t{rva} + text.size() + 1);
    std::copy(text.begin(), text.end(), memory.begin() + rva);
    memory[rva + text.size()] = 0;
}

std::uint32_t TestImage::Get32(std::uint32_t rva) const
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | (rva + i < memory.size() ? memory[rva + i] : 0);
    return value;
}

std::uint64_t TestImage::Get64(std::uint32_t rva) const
{
    return Get32(rva) | std::uint64_t{Get32(rva + 4)} << 32;
}

void TestImage::AddDataSection()
{
    sections.push_back({0x1000, sizeOfImage - 0x1000, sizeOfImage - 0x1000});
}

std::vector<std::uint8_t> TestImage::Build() const
{
    const bool pe32 = form == ImageForm::kPe32;
    const std::uint32_t nt = static_cast<std::uint32_t>(lfanew);
    const std::uint32_t sectionTable = nt + NtHeadersSize(form);
    const std::uint32_t headersEnd = sectionTable + kSectionHeaderSize * static_cast<std::uint32_t>(sections.size());
    std::vector<std::uint8_t> file(AlignUp(headersEnd, kFileAlignment), 0);

    Store(file, 0, kDosMagic, 2);
    Store(file, 60, static_cast<std::uint32_t>(lfanew), 4);
    Store(file, nt, kNtSignature, 4);
    Store(file, nt + 4, pe32 ? 0x14C : 0x8664, 2);
    Store(file, nt + 6, sections.size(), 2);
    Store(file, nt + 20, NtHeadersSize(form) - 24, 2);
    Store(file, nt + 22, characteristics, 2);
    const std::uint32_t optional = nt + 24;
    Store(file, optional, pe32 ? 0x10B : 0x20B, 2);
    Store(file, optional + 16, entryPoint, 4);
    if (pe32)
        Store(file, optional + 28, imageBase, 4);
    else
        Store(file, optional + 24, imageBase, 8);
    Store(file, optional + 32, sectionAlignment, 4);
    Store(file, optional + 36, kFileAlignment, 4);
    Store(file, optional + 56, sizeOfImage, 4);
    Store(file, optional + 60, AlignUp(headersEnd, kFileAlignment), 4);
    Store(file, optional + 68, 2, 2);  // GUI subsystem
    const std::uint32_t directoryTable = optional + (pe32 ? 96 : 112);
    Store(file, directoryTable - 4, directories.size(), 4);
    for (std::size_t i = 0; i < directories.size(); ++i) {
        Store(file, directoryTable + 8 * i, directories[i].virtualAddress, 4);
        Store(file, directoryTable + 8 * i + 4, directories[i].size, 4);
    }

    for (std::size_t i = 0; i < sections.size(); ++i) {
        const TestSection& section = sections[i];
        std::uint32_t rawPointer = section.pointerToRawData;
        if (rawPointer == 0 && section.sizeOfRawData > 0) {
            rawPointer = static_cast<std::uint32_t>(file.size());
            std::vector<std::uint8_t> raw(section.sizeOfRawData, 0);
            for (std::uint32_t b = 0; b < section.sizeOfRawData; ++b) {
                const std::uint64_t rva = std::uint64_t{section.virtualAddress} + b;
                raw[b] = rva < memory.size() ? memory[rva] : 0;
            }
            file.insert(file.end(), raw.begin(), raw.end());
            file.resize(AlignUp(file.size(), kFileAlignment));
        }
        const std::uint32_t header = sectionTable + kSectionHeaderSize * static_cast<std::uint32_t>(i);
        Store(file, header, 0x7461642E, 4);  // ".dat"
        Store(file, header + 8, section.virtualSize, 4);
        Store(file, header + 12, section.virtualAddress, 4);
        Store(file, header + 16, section.sizeOfRawData, 4);
        Store(file, header + 20, rawPointer, 4);
        Store(file, header + 36, 0xE0000040, 4);  // readable, writable, executable data
    }
    return file;
}

}  // namespace jv::pe::testing
