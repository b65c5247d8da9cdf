#include "tests/support/allocation_hook.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<testsupport::AllocationHook> hook{nullptr};
std::atomic<long long> liveBytes{0};

// Ahead of each block: its size, for the count when it is freed.
struct alignas(alignof(std::max_align_t)) Header {
    std::size_t size;
};

}  // namespace

namespace testsupport {

void SetAllocationHook(AllocationHook newHook)
{
    hook = newHook;
}

long long LiveAllocatedBytes()
{
    return liveBytes;
}

}  // namespace testsupport

// This operator new takes its memory from malloc, so its delete gives it back with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (testsupport::AllocationHook current = hook)
        current(size);
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!header)
        throw std::bad_alloc();
    header->size = size;
    liveBytes += static_cast<long long>(size);
    return header + 1;
}

void operator delete(void* memory) noexcept
{
    if (!memory)
        return;
    Header* header = static_cast<Header*>(memory) - 1;
    liveBytes -= static_cast<long long>(header->size);
    std::free(header);
}

void operator delete(void* memory, std::size_t) noexcept
{
    operator delete(memory);
}
