/*
 * Shared fixtures for the flash.dll tests. FlashModule loads the DLL either with LoadLibraryW from
 * the executable's folder or by mapping the stored image, and looks up exports the matching way.
 * FakeFlash loads the fake control's DLL once and calls its exports. ParentWindow owns a window
 * and HeldObject owns a holder. PutProperty and GetProperty reach a control's properties by name
 * through IDispatch.
 */
#include "tests/player/flash_host/flash_test_support.h"

#include "player/flash_host/flash_module_block.h"
#include "loader/memory_module.h"

#include <stdexcept>

namespace jv::flash::test {

std::string ToString(LoadKind kind)
{
    return kind == LoadKind::kLibrary ? "Library" : "StoredBlock";
}

// The result keeps the trailing backslash, so a file name can be appended directly. With no
// backslash at all, npos + 1 wraps to 0 and the folder is empty.
std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// If the load fails, base_ stays 0, the constructor returns early and every export pointer stays
// null, which Loaded() reports.
FlashModule::FlashModule(LoadKind kind) : kind_(kind)
{
    if (kind_ == LoadKind::kLibrary) {
        base_ = reinterpret_cast<std::uintptr_t>(LoadLibraryW((ExeFolder() + L"flash.dll").c_str()));
    } else {
        base_ = LoadModuleImage(StoredModuleImage());
    }
    if (base_ == 0)
        return;
    createFlash = reinterpret_cast<CreateFlashFn>(Export("CreateFlash"));
    getIDispatch = reinterpret_cast<GetIDispatchFn>(Export("GetIDispatch"));
    onReadyStateChange = reinterpret_cast<BindEventFn>(Export("OnReadyStateChange"));
    onProgress = reinterpret_cast<BindEventFn>(Export("OnProgress"));
    fsCommand = reinterpret_cast<BindEventFn>(Export("FSCommand"));
    flashCall = reinterpret_cast<BindEventFn>(Export("FlashCall"));
}

FlashModule::~FlashModule()
{
    Unload();
}

// Exports are looked up the way the module was loaded: GetProcAddress takes a LoadLibraryW handle,
// while a mapped image is searched by FindModuleExport.
void* FlashModule::Export(const char* name) const
{
    if (kind_ == LoadKind::kLibrary)
        return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(base_), name));
    return reinterpret_cast<void*>(FindModuleExport(base_, name));
}

void FlashModule::Unload()
{
    if (base_ == 0)
        return;
    if (kind_ == LoadKind::kLibrary) {
        FreeLibrary(reinterpret_cast<HMODULE>(base_));
    } else {
        FreeModuleImage(base_);
    }
    // Zeroing base_ makes Unload idempotent, so the destructor after an explicit Unload does
    // nothing.
    base_ = 0;
}

FakeFlash& FakeFlash::Get()
{
    // Built on first use. If the constructor throws, C++ retries the initialisation on the next
    // call to Get.
    static FakeFlash instance;
    return instance;
}

FakeFlash::FakeFlash()
{
    // Loaded once and never freed, so COM and the tests share one copy and its counters.
    HMODULE module = LoadLibraryW((ExeFolder() + fake::kFakeFlashDllName).c_str());
    if (module == nullptr)
        throw std::runtime_error("fake_flash_control.dll not found next to the test");
    register_ =
        reinterpret_cast<fake::RegisterFn>(reinterpret_cast<void*>(GetProcAddress(module, "FakeFlashRegister")));
    unregister_ =
        reinterpret_cast<fake::RegisterFn>(reinterpret_cast<void*>(GetProcAddress(module, "FakeFlashUnregister")));
    setOptions_ =
        reinterpret_cast<fake::SetOptionsFn>(reinterpret_cast<void*>(GetProcAddress(module, "FakeFlashSetOptions")));
    liveObjects_ =
        reinterpret_cast<fake::LiveObjectsFn>(reinterpret_cast<void*>(GetProcAddress(module, "FakeFlashLiveObjects")));
    interfacesAsked_ = reinterpret_cast<fake::InterfacesAskedFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "FakeFlashInterfacesAsked")));
    // A null export fails construction, so the header's inline wrappers call through every pointer
    // without checking.
    if (!register_ || !unregister_ || !setOptions_ || !liveObjects_ || !interfacesAsked_)
        throw std::runtime_error("fake_flash_control.dll lacks an export");
}

namespace {

constexpr wchar_t kParentClass[] = L"JvFlashTestParent";

void RegisterParentClass()
{
    // The lambda runs once per process. A failed registration is not reported here; it shows up
    // later as a null window from CreateWindowExW.
    static const bool registered = [] {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kParentClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
}

}  // namespace

ParentWindow::ParentWindow()
{
    RegisterParentClass();
    // At 1100 by 700, the window is larger than the 1000 by 600 host the player tests place at (0,
    // 26), so that child fits inside it.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kParentClass, L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1100,
                              700, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

ParentWindow::~ParentWindow()
{
    Destroy();
}

// Nulling the handle means an explicit Destroy followed by the destructor calls DestroyWindow
// once.
void ParentWindow::Destroy()
{
    if (window_ != nullptr) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
}

HeldObject::~HeldObject()
{
    Reset();
}

// The object is released before the holder is freed, because the object pointer lives inside the
// holder. A null holder or a null object is skipped.
void HeldObject::Reset()
{
    if (holder_ == nullptr)
        return;
    if (holder_->object != nullptr) {
        static_cast<IUnknown*>(holder_->object)->Release();
        holder_->object = nullptr;
    }
    HeapFree(GetProcessHeap(), 0, holder_);
    holder_ = nullptr;
}

fake::IFakeFlash* AsFake(IUnknown* object)
{
    fake::IFakeFlash* fake = nullptr;
    // A successful QueryInterface adds a reference that the caller must Release. A null object or
    // a failed query both give null.
    if (object == nullptr || FAILED(object->QueryInterface(fake::kIidFakeFlash, reinterpret_cast<void**>(&fake))))
        return nullptr;
    return fake;
}

namespace {

HRESULT IdOf(IDispatch* dispatch, const wchar_t* name, DISPID* id)
{
    // GetIDsOfNames takes a non-const name array, so the const is cast away to pass the single
    // name.
    auto* wide = const_cast<LPOLESTR>(name);
    return dispatch->GetIDsOfNames(IID_NULL, &wide, 1, LOCALE_USER_DEFAULT, id);
}

}  // namespace

HRESULT PutProperty(IUnknown* object, const wchar_t* name, VARIANT value)
{
    IDispatch* dispatch = nullptr;
    HRESULT hr = object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    if (FAILED(hr))
        return hr;
    DISPID id = 0;
    hr = IdOf(dispatch, name, &id);
    if (SUCCEEDED(hr)) {
        // A property put must name its single argument DISPID_PROPERTYPUT, hence one argument and
        // one named argument in the DISPPARAMS.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params = {&value, &named, 1, 1};
        hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                              nullptr);
    }
    dispatch->Release();
    return hr;
}

HRESULT GetProperty(IUnknown* object, const wchar_t* name, VARIANT* value)
{
    IDispatch* dispatch = nullptr;
    HRESULT hr = object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    if (FAILED(hr))
        return hr;
    DISPID id = 0;
    hr = IdOf(dispatch, name, &id);
    if (SUCCEEDED(hr)) {
        DISPPARAMS none = {};
        // The VARIANT is initialised only after the name resolves, so an earlier failure leaves
        // the caller's value untouched. On success the caller owns the result and must clear it.
        VariantInit(value);
        hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
    }
    dispatch->Release();
    return hr;
}

}  // namespace jv::flash::test
