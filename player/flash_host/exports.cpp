// The six exports of flash.dll. Each uses the platform API convention; the .def file gives
// them their undecorated names and ordinals.
#include "player/flash_host/border_style.h"
#include "player/flash_host/module_state.h"

extern "C" HRESULT WINAPI AtlAxGetControl(HWND window, IUnknown** control);

using namespace jv::flash;

namespace {

void BindEvent(DISPID dispid, const void* callback, std::uintptr_t user)
{
    Host().BindEvent(dispid, callback, user);
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// CreateFlash (ordinal 1)
// Creates an ATL host window for the Shockwave Flash control as a visible child of `parent`,
// applies the border code, hosts the control it made and connects to its events. Drops the
// previous control, connection and bindings first; a previous host window stays with its parent.
// Returns the host window, or null when it could not be created.
// ----------------------------------------------------------------------------------------------
extern "C" HWND WINAPI CreateFlash(HWND parent, int x, int y, int width, int height, int border)
{
    ControlHost& host = Host();
    host.Reset();

    HWND window = CreateWindowExA(0, "AtlAxWin", kFlashClassId, WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                                  nullptr, nullptr, nullptr);
    if (window != nullptr) {
        ApplyBorderStyle(window, border);
        IUnknown* control = nullptr;
        if (FAILED(AtlAxGetControl(window, &control)))
            control = nullptr;
        host.Host(control);
    }

    ObjectHolder* replaced = ModuleHolder();
    ModuleHolder() = NewHolder(host.Control());
    FreeObjectHolder(replaced);
    return window;
}

// ----------------------------------------------------------------------------------------------
// FSCommand (ordinal 2)
// Binds `callback` to the control's FSCommand event: callback(user, command, arguments), both
// texts zero-terminated code page 936, valid during the call only. A callback of 0 unbinds.
// ----------------------------------------------------------------------------------------------
extern "C" void WINAPI FSCommand(const void* callback, std::uintptr_t user)
{
    BindEvent(kDispidFsCommand, callback, user);
}

// ----------------------------------------------------------------------------------------------
// FlashCall (ordinal 3)
// Binds `callback` to the control's FlashCall event: callback(user, request), the request a
// zero-terminated code page 936 text valid during the call only. A callback of 0 unbinds.
// ----------------------------------------------------------------------------------------------
extern "C" void WINAPI FlashCall(const void* callback, std::uintptr_t user)
{
    BindEvent(kDispidFlashCall, callback, user);
}

// ----------------------------------------------------------------------------------------------
// GetIDispatch (ordinal 4)
// Returns a new holder with a reference of its own to the hosted control (empty when there is
// none). The caller owns it: it releases the reference and frees the holder on the process heap.
// ----------------------------------------------------------------------------------------------
extern "C" ObjectHolder* WINAPI GetIDispatch()
{
    Host();
    return NewHolder(static_cast<IUnknown*>(ModuleHolder()->object));
}

// ----------------------------------------------------------------------------------------------
// OnProgress (ordinal 5)
// Binds `callback` to the control's OnProgress event: callback(user, percent loaded).
// A callback of 0 unbinds.
// ----------------------------------------------------------------------------------------------
extern "C" void WINAPI OnProgress(const void* callback, std::uintptr_t user)
{
    BindEvent(kDispidProgress, callback, user);
}

// ----------------------------------------------------------------------------------------------
// OnReadyStateChange (ordinal 6)
// Binds `callback` to the control's OnReadyStateChange event: callback(user, new ready state).
// A callback of 0 unbinds.
// ----------------------------------------------------------------------------------------------
extern "C" void WINAPI OnReadyStateChange(const void* callback, std::uintptr_t user)
{
    BindEvent(kDispidReadyStateChange, callback, user);
}
