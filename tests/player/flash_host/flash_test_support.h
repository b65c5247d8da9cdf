// What the flash.dll tests share: the module loaded either from its file or from the program's
// stored block, the fake Flash control's exports, a parent window, and holder ownership.
#pragma once

#include "player/flash_host/flash_host.h"
#include "tests/fakes/flash_control/fake_flash.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace jv::flash::test {

enum class LoadKind { kLibrary, kStoredBlock };

std::string ToString(LoadKind kind);

// Folder of the test executable, with a trailing backslash.
std::wstring ExeFolder();

// flash.dll, loaded for the object's life: the detach at unload is part of what is tested.
class FlashModule {
public:
    explicit FlashModule(LoadKind kind);
    ~FlashModule();
    FlashModule(const FlashModule&) = delete;
    FlashModule& operator=(const FlashModule&) = delete;

    bool Loaded() const { return base_ != 0; }
    std::uintptr_t Base() const { return base_; }
    void* Export(const char* name) const;
    void Unload();

    CreateFlashFn createFlash = nullptr;
    GetIDispatchFn getIDispatch = nullptr;
    BindEventFn onReadyStateChange = nullptr;
    BindEventFn onProgress = nullptr;
    BindEventFn fsCommand = nullptr;
    BindEventFn flashCall = nullptr;

private:
    LoadKind kind_;
    std::uintptr_t base_ = 0;
};

// The fake control's DLL, loaded by path so its exports can be called.
class FakeFlash {
public:
    static FakeFlash& Get();
    HRESULT Register() const { return register_(); }
    HRESULT Unregister() const { return unregister_(); }
    void SetOptions(unsigned options) const { setOptions_(options); }
    LONG LiveObjects() const { return liveObjects_(); }
    std::string InterfacesAsked() const { return interfacesAsked_(); }

private:
    FakeFlash();
    fake::RegisterFn register_ = nullptr;
    fake::RegisterFn unregister_ = nullptr;
    fake::SetOptionsFn setOptions_ = nullptr;
    fake::LiveObjectsFn liveObjects_ = nullptr;
    fake::InterfacesAskedFn interfacesAsked_ = nullptr;
};

// A visible top-level window without a taskbar button, destroyed with the object.
class ParentWindow {
public:
    ParentWindow();
    ~ParentWindow();
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;
    HWND Handle() const { return window_; }
    void Destroy();

private:
    HWND window_ = nullptr;
};

// Owns a holder handed out by GetIDispatch: releases its reference and frees it.
class HeldObject {
public:
    explicit HeldObject(ObjectHolder* holder) : holder_(holder) { }
    ~HeldObject();
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;
    ObjectHolder* Holder() const { return holder_; }
    IUnknown* Object() const { return holder_ != nullptr ? static_cast<IUnknown*>(holder_->object) : nullptr; }
    void Reset();

private:
    ObjectHolder* holder_;
};

// IFakeFlash of a control, with a reference of its own; null when `object` is not the fake.
fake::IFakeFlash* AsFake(IUnknown* object);

// Property access by name through IDispatch.
HRESULT PutProperty(IUnknown* object, const wchar_t* name, VARIANT value);
HRESULT GetProperty(IUnknown* object, const wchar_t* name, VARIANT* value);

}  // namespace jv::flash::test
