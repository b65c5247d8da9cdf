// Process attach and detach of flash.dll. The module runs without a C runtime: this is its
// entry point, and it keeps no state that needs construction.
#include "player/flash_host/module_heap.h"
#include "player/flash_host/module_state.h"

extern "C" BOOL WINAPI AtlAxWinInit();

namespace jv::flash {
namespace {

ControlHost* controlHost;    // owned: deleted at process detach
ObjectHolder* moduleHolder;  // owned: released and freed at process detach

void Attach()
{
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
    FreeObjectHolder(moduleHolder);
    moduleHolder = nullptr;
    CoUninitialize();
}

}  // namespace

ControlHost& Host()
{
    if (controlHost == nullptr)
        FailInternal(kCheckNoHost, 0);
    return *controlHost;
}

ObjectHolder*& ModuleHolder()
{
    return moduleHolder;
}

ObjectHolder* NewHolder(IUnknown* object)
{
    ObjectHolder* holder = NewObjectHolder(object);
    if (holder == nullptr)
        FailOutOfMemory();
    return holder;
}

}  // namespace jv::flash

// A detach while the process ends (reserved non-null) leaves the control alone: the DLLs that
// implement it may already have been told to detach.
extern "C" BOOL WINAPI FlashModuleEntry(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        jv::flash::Attach();
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        jv::flash::Detach();
    }
    return TRUE;
}
