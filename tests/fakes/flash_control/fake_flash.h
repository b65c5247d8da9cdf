// A stand-in for the Shockwave Flash control: an in-process COM server registered under the
// control's CLSID, for tests of flash.dll and of the player. Tests reach it two ways: through the
// exports below (load the DLL by path) and through IFakeFlash on a control they hold.
#pragma once

#include <ole2.h>
#include <oaidl.h>

namespace jv::fake {

// {6A1D3C52-91E4-4B6F-8C1B-3E5F2A7D9B01}
inline constexpr IID kIidFakeFlash = {0x6a1d3c52, 0x91e4, 0x4b6f, {0x8c, 0x1b, 0x3e, 0x5f, 0x2a, 0x7d, 0x9b, 0x01}};
// The control's event dispinterface. {6A1D3C53-91E4-4B6F-8C1B-3E5F2A7D9B01}
inline constexpr IID kDiidFakeFlashEvents = {
    0x6a1d3c53, 0x91e4, 0x4b6f, {0x8c, 0x1b, 0x3e, 0x5f, 0x2a, 0x7d, 0x9b, 0x01}};
// The control's automation dispinterface. {6A1D3C54-91E4-4B6F-8C1B-3E5F2A7D9B01}
inline constexpr IID kDiidFakeFlash = {0x6a1d3c54, 0x91e4, 0x4b6f, {0x8c, 0x1b, 0x3e, 0x5f, 0x2a, 0x7d, 0x9b, 0x01}};

// The Shockwave Flash control's CLSID, the one flash.dll names as kFlashClassId, under which the
// fake registers.
inline constexpr CLSID kFlashClsid = {0xd27cdb6e, 0xae6d, 0x11cf, {0x96, 0xb8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

inline constexpr wchar_t kFakeFlashDllName[] = L"fake_flash_control.dll";

// Options for controls created from now on (FakeFlashSetOptions).
enum FakeFlashOption : unsigned {
    kNoProvideClassInfo2 = 1,  // does not answer IProvideClassInfo2
    kNoProvideClassInfo = 2,   // answers neither IProvideClassInfo nor IProvideClassInfo2
    kEventResults = 4,         // events declare results: ready state VT_BOOL, progress VT_R8,
                               // FSCommand VT_I4, FlashCall VT_BSTR (all VT_VOID otherwise)
    kFailCalls = 8,            // every automation call is recorded, then fails with DISP_E_EXCEPTION
};

// Reached by QueryInterface(kIidFakeFlash) on a control.
struct IFakeFlash : IUnknown {
    // Calls Invoke on every connected sink, as the control does when it raises an event.
    virtual HRESULT STDMETHODCALLTYPE Fire(DISPID dispid, DISPPARAMS* params, VARIANT* result) = 0;
    virtual ULONG STDMETHODCALLTYPE SinkCount() = 0;
    // The window the control made when it was activated in place (null before or after).
    virtual HWND STDMETHODCALLTYPE ControlWindow() = 0;
    // References held on the control, this caller's own included.
    virtual ULONG STDMETHODCALLTYPE References() = 0;
    // Every automation call since the last ClearCalls, one line each: the member's name, the
    // DISPATCH flags ("get", "method", "put", joined by "|") and the arguments in call order with
    // their types, as in "Pan method(I4 5, I4 6, I4 1)" or "Loop get|method(BOOL false)".
    virtual ULONG STDMETHODCALLTYPE CallCount() = 0;
    virtual BSTR STDMETHODCALLTYPE CallRecord(ULONG index) = 0;  // the caller frees it; null past the end
    virtual void STDMETHODCALLTYPE ClearCalls() = 0;
    // From now on every method call and property read answers with a copy of `value` instead of
    // the member's own answer; null or VT_EMPTY ends that.
    virtual void STDMETHODCALLTYPE SetAnswer(const VARIANT* value) = 0;
};

// Exports of the DLL, all in the platform API convention with undecorated names.
using RegisterFn = HRESULT(STDAPICALLTYPE*)();         // FakeFlashRegister, FakeFlashUnregister
using SetOptionsFn = void(STDAPICALLTYPE*)(unsigned);  // FakeFlashSetOptions
using LiveObjectsFn = LONG(STDAPICALLTYPE*)();         // FakeFlashLiveObjects: controls not yet destroyed
// FakeFlashInterfacesAsked: names of the interfaces asked of controls so far, comma-separated.
using InterfacesAskedFn = const char*(STDAPICALLTYPE*)();

}  // namespace jv::fake
