// Memory and fatal conditions of flash.dll. The module has no C runtime: every block comes from
// the process heap, and a condition it cannot recover from ends the process with a message box.
#pragma once

#include <windows.h>

#include <cstddef>

namespace jv::flash {

// Remembered at process attach; every allocation of the module uses it.
void SetModuleHeap(HANDLE heap);

// Zeroed memory from the process heap; never returns null (ends the process instead).
void* AllocZeroed(std::size_t size);
void FreeBlock(void* block);

[[noreturn]] void FailOutOfMemory();
// Internal consistency checks that cannot fail in correct operation: `check` numbers the check,
// `value` is the value of the failing step.
[[noreturn]] void FailInternal(int check, unsigned value);

// Internal check numbers.
inline constexpr int kCheckNoHost = 1;     // an export ran before process attach
inline constexpr int kCheckCallWords = 2;  // an event call needs more words than it was given

}  // namespace jv::flash
