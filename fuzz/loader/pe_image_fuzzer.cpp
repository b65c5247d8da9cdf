// Maps arbitrary bytes as a 32-bit or 64-bit image through a fake host, looks up exports and
// unmaps: nothing may read or write outside the block or the mapping, and nothing may stay
// reserved after a failed load or a free.
#include "loader/pe_image.h"
#include "tests/loader/fake_module_host.h"

#include <cstdlib>
#include <span>
#include <string>

namespace {

using jv::pe::ImageForm;

// Resolves every library and function, so inputs reach the later steps.
class AnythingGoesHost : public jv::pe::testing::FakeModuleHost {
public:
    std::uint64_t FindLibrary(const char* name) override { return 0x70000000 + std::string(name).size(); }
    std::uint64_t FindSymbol(std::uint64_t library, const char* name) override
    {
        return library + 0x1000 + std::string(name).size();
    }
    std::uint64_t FindOrdinal(std::uint64_t library, std::uint16_t ordinal) override
    {
        return ordinal == 0 ? 0 : library + ordinal;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // First byte: bit 0 the form, bit 1 whether the preferred base is taken, bit 2 whether the
    // entry point refuses attach. The rest is the image.
    if (size < 1)
        return 0;
    const std::uint8_t options = data[0];
    const std::span<const std::uint8_t> block(data + 1, size - 1);
    const ImageForm form = options & 1 ? ImageForm::kPe32Plus : ImageForm::kPe32;

    AnythingGoesHost host;
    host.maxReservation = 1u << 20;  // keeps each run fast; larger images only repeat the same paths
    if (options & 2) {
        host.takenAddresses.insert(0x10000000);
        host.takenAddresses.insert(0x180000000);
        host.takenAddresses.insert(0x400000);
    }
    const bool refuseAttach = options & 4;
    host.entryPoint = [refuseAttach](const jv::pe::testing::EntryCall& call) {
        return call.reason == 1 && refuseAttach ? 0 : 1;
    };

    const std::uint64_t base = jv::pe::LoadModuleImage(host, form, block);
    if (base == 0) {
        if (!host.mappings.empty() || !host.functionTables.empty())
            std::abort();
        return 0;
    }
    for (const char* name : {"CreateFlash", "GetIDispatch", "", "a", "OnProgress"})
        jv::pe::FindModuleExport(host, form, base, name);
    if (!jv::pe::FreeModuleImage(host, form, base) || !host.mappings.empty() || !host.functionTables.empty())
        std::abort();
    return 0;
}
