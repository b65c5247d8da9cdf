// One operator new for the test programs that watch or fail allocations: a program that links
// jv_allocation_hook sends every allocation through it. It counts the bytes alive and first asks
// the test's hook, which may throw std::bad_alloc to fail the allocation.
#pragma once

#include <cstddef>

namespace testsupport {

// Called before each allocation with its size, on the allocating thread.
using AllocationHook = void (*)(std::size_t size);

// The hook from now on; nullptr for none.
void SetAllocationHook(AllocationHook hook);
// Bytes allocated through operator new and not yet freed.
long long LiveAllocatedBytes();

}  // namespace testsupport
