// The interface of flash.dll, the module that hosts the Shockwave Flash control in an ATL host
// window. Shared by the module itself and by the code that calls its exports.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstdint>

namespace jv::flash {

// The form in which the module hands out an interface pointer: the pointer holds one reference
// of its own (null when empty); the second word is always 0. Allocated from the process heap;
// whoever receives one releases the reference and frees the block with HeapFree.
struct ObjectHolder {
    void* object;
    std::uintptr_t reserved;
};

// A holder from the process heap with a reference of its own to `object` (empty for null); null
// when the heap is exhausted.
inline ObjectHolder* NewObjectHolder(IUnknown* object)
{
    auto* holder = static_cast<ObjectHolder*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ObjectHolder)));
    if (holder != nullptr && object != nullptr) {
        object->AddRef();
        holder->object = object;
    }
    return holder;
}

// Releases the holder's reference and leaves it empty; null is ignored.
inline void ReleaseHeldObject(ObjectHolder* holder)
{
    if (holder != nullptr && holder->object != nullptr) {
        static_cast<IUnknown*>(holder->object)->Release();
        holder->object = nullptr;
        holder->reserved = 0;
    }
}

// Releases the holder's reference and frees the block; null is ignored.
inline void FreeObjectHolder(ObjectHolder* holder)
{
    ReleaseHeldObject(holder);
    if (holder != nullptr)
        HeapFree(GetProcessHeap(), 0, holder);
}

inline constexpr char kFlashClassId[] = "{D27CDB6E-AE6D-11CF-96B8-444553540000}";

// Event identifiers of the control's default source interface that the event exports bind.
inline constexpr long kDispidReadyStateChange = -609;
inline constexpr long kDispidProgress = 1958;
inline constexpr long kDispidFsCommand = 150;
inline constexpr long kDispidFlashCall = 197;

// Border style codes accepted by CreateFlash; any other code means no border.
enum BorderCode : int {
    kBorderNone = 0,
    kBorderClientEdge = 1,
    kBorderDialogFrame = 2,
    kBorderStaticEdge = 3,
    kBorderClientAndDialog = 4,
    kBorderSingleLine = 5,
};

#if defined(__i386__)
#define JV_FLASH_API __stdcall
#else
#define JV_FLASH_API
#endif

// Export signatures. All use the platform API convention (callee removes the arguments).
using CreateFlashFn = void*(JV_FLASH_API*)(void* parent, int x, int y, int width, int height, int border);
using GetIDispatchFn = ObjectHolder*(JV_FLASH_API*)();
// OnReadyStateChange, OnProgress, FSCommand, FlashCall: bind `callback` to one event. The
// callback receives `user` first, then the event's converted arguments, and may use either the
// caller-cleans or the callee-cleans convention. A callback of 0 unbinds.
using BindEventFn = void(JV_FLASH_API*)(const void* callback, std::uintptr_t user);

inline constexpr const char* kExportNames[] = {"CreateFlash",  "FSCommand",  "FlashCall",
                                               "GetIDispatch", "OnProgress", "OnReadyStateChange"};

}  // namespace jv::flash
