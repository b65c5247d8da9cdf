#include "player/flash_host/module_heap.h"

namespace jv::flash {
namespace {

HANDLE moduleHeap;

// Texts are code page 936 bytes; converting them explicitly keeps them readable whatever the
// system's ANSI code page is.
[[noreturn]] void ShowFatal(const char* text)
{
    wchar_t wide[128];
    if (MultiByteToWideChar(936, 0, text, -1, wide, 128) == 0)
        wide[0] = 0;
    MessageBoxW(nullptr, wide, L"error", MB_OK | MB_ICONERROR);
    ExitProcess(1);
}

}  // namespace

void SetModuleHeap(HANDLE heap)
{
    moduleHeap = heap;
}

void* AllocZeroed(std::size_t size)
{
    void* block = HeapAlloc(moduleHeap, HEAP_ZERO_MEMORY, size);
    if (block == nullptr)
        FailOutOfMemory();
    return block;
}

void FreeBlock(void* block)
{
    if (block != nullptr)
        HeapFree(moduleHeap, 0, block);
}

void FailOutOfMemory()
{
    ShowFatal("内存不足");
}

void FailInternal(int check, unsigned value)
{
    char text[96];
    wsprintfA(text, "program internal error number is %d. (0x%Xh)", check, value);
    ShowFatal(text);
}

}  // namespace jv::flash
