// Process attach and detach of flash.dll. The module runs without a C runtime: this is its
// entry point, and it keeps no state that needs construction.
#include "player/flash_host/module_heap.h"
#include "player/flash_host/module_state.h"

extern "C" BOOL WINAPI AtlAxWinInit();

namespace jv::flash {
namespace {

HINSTANCE moduleInstance;
ControlHost* controlHost;    // owned: deleted at process detach
ObjectHolder* moduleHolder;  // owned: released and freed at process detach

void Attach(HINSTANCE instance)
{
    moduleInstance = instance;
    SetModuleHeap(GetProcessHeap());
    CoInitialize(nullptr);
    // Host windows outlive the module (they belong to their parents), so the library with their
    // window procedure must stay even when the module is unloaded.
    HMODULE atl = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, "ATL.DLL", &atl);
    AtlAxWinInit();
    controlHost = ControlHost::New();
    moduleHolder = NewHolder(nullptr);
}

void Detach()
{
    delete controlHost;
    controlHost = nullptr;
    ReleaseHolder(moduleHolder);
    moduleHolder = nullptr;
    CoUninitialize();
}

}  // namespace

ControlHost& Host()
{
    if (controlHost == nullptr) {
        FailInternal(kCheckNoHost, 0);
    }
    return *controlHost;
}

ObjectHolder*& ModuleHolder()
{
    return moduleHolder;
}

ObjectHolder* NewHolder(IUnknown* object)
{
    auto* holder = static_cast<ObjectHolder*>(AllocZeroed(sizeof(ObjectHolder)));
    holder->object = object;
    if (object != nullptr) {
        object->AddRef();
    }
    return holder;
}

void ReleaseHolder(ObjectHolder* holder)
{
    if (holder == nullptr) {
        return;
    }
    if (holder->object != nullptr) {
        static_cast<IUnknown*>(holder->object)->Release();
        holder->object = nullptr;
    }
    FreeBlock(holder);
}

}  // namespace jv::flash

// A detach while the process ends (reserved non-null) leaves the control alone: the DLLs that
// implement it may already have been told to detach.
extern "C" BOOL WINAPI FlashModuleEntry(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        jv::flash::Attach(instance);
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        jv::flash::Detach();
    }
    return TRUE;
}
