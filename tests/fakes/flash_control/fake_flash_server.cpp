// The COM server around the fake control: class object, registration under the Flash control's
// CLSID in HKCR (the only class root Wine reads), and the exports tests call directly.
#include "tests/fakes/flash_control/fake_flash_control.h"

#include <atomic>

namespace jv::fake {
namespace {

constexpr wchar_t kClassKey[] = L"CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}";
constexpr wchar_t kServerKey[] = L"CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}\\InprocServer32";

// Read by CreateInstance when each control is made, so FakeFlashSetOptions affects only controls
// created after it.
std::atomic<unsigned> currentOptions{0};

// A single static instance handed out by DllGetClassObject; because it lives as long as the DLL,
// its reference counts do nothing.
class ClassObject final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Static object: lives as long as the DLL.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        *object = nullptr;
        // Aggregation is refused; the out-pointer has already been set to null.
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto* control = new FakeFlashControl(currentOptions.load());
        HRESULT hr = static_cast<IDispatch*>(control)->QueryInterface(iid, object);
        // This Release gives up the creating function's own hold, so the reference the caller got
        // from QueryInterface is what keeps the control.
        static_cast<IDispatch*>(control)->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

ClassObject classObject;

// Finds this DLL's own handle from the address of one of its functions, without raising the
// module's load count.
HMODULE OwnModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&OwnModule), &module);
    return module;
}

LONG SetText(HKEY key, const wchar_t* name, const wchar_t* value)
{
    // The byte count includes the terminating null, as REG_SZ data expects.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
}

}  // namespace
}  // namespace jv::fake

using namespace jv::fake;

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    // Only the Flash CLSID is served; any other class gets a null pointer and
    // CLASS_E_CLASSNOTAVAILABLE.
    if (!IsEqualCLSID(clsid, kFlashClsid)) {
        *object = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return classObject.QueryInterface(iid, object);
}

// Stays loaded: tests read its counters after the last control is gone.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    return S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer()
{
    wchar_t path[MAX_PATH];
    if (GetModuleFileNameW(OwnModule(), path, MAX_PATH) == 0)
        return HRESULT_FROM_WIN32(GetLastError());
    HKEY key = nullptr;
    // Creating the InprocServer32 key also creates the CLSID key above it when that is missing.
    LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, kServerKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(status);
    // A null value name writes the key's default value, here this DLL's full path.
    status = SetText(key, nullptr, path);
    if (status == ERROR_SUCCESS)
        status = SetText(key, L"ThreadingModel", L"Apartment");
    RegCloseKey(key);
    // HRESULT_FROM_WIN32 maps ERROR_SUCCESS to S_OK, so one return covers success and failure.
    return HRESULT_FROM_WIN32(status);
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey);
    // The whole CLSID tree is deleted; a key that is already gone counts as success, so
    // unregistering twice is harmless.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
}

extern "C" HRESULT STDAPICALLTYPE FakeFlashRegister()
{
    return DllRegisterServer();
}
extern "C" HRESULT STDAPICALLTYPE FakeFlashUnregister()
{
    return DllUnregisterServer();
}
extern "C" void STDAPICALLTYPE FakeFlashSetOptions(unsigned options)
{
    currentOptions = options;
}
extern "C" LONG STDAPICALLTYPE FakeFlashLiveObjects()
{
    return LiveControls();
}
extern "C" const char* STDAPICALLTYPE FakeFlashInterfacesAsked()
{
    return InterfacesAsked();
}
