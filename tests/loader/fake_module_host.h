// A ModuleHost over plain buffers at simulated addresses, with scripted libraries and a record
// of every call, so tests can check each relocation, import and notification exactly.
#pragma once

#include "loader/module_host.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace jv::pe::testing {

struct EntryCall {
    std::uint64_t address;
    std::uint64_t base;
    std::uint32_t reason;
    bool operator==(const EntryCall&) const = default;
};

class FakeModuleHost : public ModuleHost {
public:
    std::uint64_t ReserveMemory(std::uint64_t address, std::uint32_t size) override;
    std::span<std::uint8_t> MappedBytes(std::uint64_t address) override;
    bool ReleaseMemory(std::uint64_t address) override;
    std::uint64_t FindLibrary(const char* name) override;
    std::uint64_t LoadNamedLibrary(const char* name) override;
    std::uint64_t FindSymbol(std::uint64_t library, const char* name) override;
    std::uint64_t FindOrdinal(std::uint64_t library, std::uint16_t ordinal) override;
    std::uint64_t CallEntryPoint(std::uint64_t address, std::uint64_t base, std::uint32_t reason) override;
    bool AddFunctionTable(std::uint64_t table, std::uint32_t count, std::uint64_t base) override;
    void DeleteFunctionTable(std::uint64_t table) override;

    // Scripting.
    std::uint32_t maxReservation = 16u << 20;                // larger reservations fail, as VirtualAlloc's do
    std::set<std::uint64_t> takenAddresses;                  // reservations there fail
    std::uint64_t anywhereAddress = 0x00500000;              // where "anywhere" reservations land
    std::map<std::string, std::uint64_t> loadedLibraries;    // found without loading
    std::map<std::string, std::uint64_t> loadableLibraries;  // found by loading
    std::map<std::pair<std::uint64_t, std::string>, std::uint64_t> symbols;
    std::map<std::pair<std::uint64_t, std::uint16_t>, std::uint64_t> ordinals;
    std::function<std::uint64_t(const EntryCall&)> entryPoint = [](const EntryCall&) { return 1; };

    // Record.
    std::map<std::uint64_t, std::vector<std::uint8_t>> mappings;
    std::vector<std::uint64_t> releases;
    std::vector<std::string> libraryLoads;
    std::vector<EntryCall> entryCalls;
    std::map<std::uint64_t, std::pair<std::uint32_t, std::uint64_t>> functionTables;  // table -> (count, base)
    int functionTableDeletes = 0;
};

}  // namespace jv::pe::testing
