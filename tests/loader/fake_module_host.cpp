/*
 * Stands in for the loader's host with plain zero-filled buffers kept in `mappings`, each keyed by
 * its start address, so tests can read every byte the mapper writes. The public scripting fields
 * decide what each query returns, and each call that changes or consults state is logged in the
 * record fields. Memory calls work only on exact start addresses: an address inside a buffer is
 * unknown to `MappedBytes` and `ReleaseMemory`.
 */
#include "tests/loader/fake_module_host.h"

namespace jv::pe::testing {

// Fails for a size of 0 or over `maxReservation`. Address 0 means "anywhere" and lands on
// `anywhereAddress`, so a second "anywhere" reservation overlaps the first and fails.
std::uint64_t FakeModuleHost::ReserveMemory(std::uint64_t address, std::uint32_t size)
{
    if (size == 0 || size > maxReservation)
        return 0;
    if (address == 0)
        address = anywhereAddress;
    if (takenAddresses.contains(address))
        return 0;
    for (const auto& [start, bytes] : mappings) {
        // Half-open ranges: an existing [0x500000, 0x504000) and a request at 0x503000 for 0x2000
        // overlap, but a request at 0x504000 does not.
        if (address < start + bytes.size() && start < address + size)
            return 0;
    }
    mappings[address].assign(size, 0);
    return address;
}

std::span<std::uint8_t> FakeModuleHost::MappedBytes(std::uint64_t address)
{
    const auto found = mappings.find(address);
    if (found == mappings.end())
        return {};
    return found->second;
}

bool FakeModuleHost::ReleaseMemory(std::uint64_t address)
{
    // Logged before the lookup, so releases of unknown addresses are counted too.
    releases.push_back(address);
    return mappings.erase(address) == 1;
}

std::uint64_t FakeModuleHost::FindLibrary(const char* name)
{
    const auto found = loadedLibraries.find(name);
    return found == loadedLibraries.end() ? 0 : found->second;
}

std::uint64_t FakeModuleHost::LoadNamedLibrary(const char* name)
{
    // Logged even when the load fails.
    libraryLoads.emplace_back(name);
    const auto found = loadableLibraries.find(name);
    return found == loadableLibraries.end() ? 0 : found->second;
}

std::uint64_t FakeModuleHost::FindSymbol(std::uint64_t library, const char* name)
{
    const auto found = symbols.find({library, name});
    return found == symbols.end() ? 0 : found->second;
}

std::uint64_t FakeModuleHost::FindOrdinal(std::uint64_t library, std::uint16_t ordinal)
{
    const auto found = ordinals.find({library, ordinal});
    return found == ordinals.end() ? 0 : found->second;
}

std::uint64_t FakeModuleHost::CallEntryPoint(std::uint64_t address, std::uint64_t base, std::uint32_t reason)
{
    // Logged before the scripted callback runs, so the callback can see its own call.
    entryCalls.push_back({address, base, reason});
    return entryPoint(entryCalls.back());
}

bool FakeModuleHost::AddFunctionTable(std::uint64_t table, std::uint32_t count, std::uint64_t base)
{
    // Registering the same table twice keeps only the later count and base.
    functionTables[table] = {count, base};
    return true;
}

void FakeModuleHost::DeleteFunctionTable(std::uint64_t table)
{
    // Counted even when the table was never registered.
    ++functionTableDeletes;
    functionTables.erase(table);
}

}  // namespace jv::pe::testing
