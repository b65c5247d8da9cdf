// A screen reader's side, in a process of its own: reads the accessible objects of another
// process's windows through AccessibleObjectFromWindow and writes what it read, one line each.
//   usage: app.accessible_reader.exe OUTPUT ITEM...
//   ITEM:  HWND:OBJID (hexadecimal window handle, decimal object id) to read one object, or
//          press:HWND to carry out the default action of the window's client object
//   line:  HRESULT ROLE STATE NAME ACTION CHILDREN (HRESULT and STATE hexadecimal; NAME and ACTION
//          as hexadecimal UTF-16 units, "-" when empty), or HRESULT alone for press
#include <windows.h>
#include <ole2.h>
#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string Hex(BSTR text)
{
    if (!text || !*text)
        return "-";
    std::string hex;
    char unit[8];
    for (const wchar_t* c = text; *c; ++c) {
        std::snprintf(unit, sizeof unit, "%04x", unsigned(*c));
        hex += unit;
    }
    return hex;
}

IAccessible* ObjectOf(const wchar_t* handle, long objectId, HRESULT& result)
{
    HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::wcstoul(handle, nullptr, 16)));
    IAccessible* object = nullptr;
    result =
        AccessibleObjectFromWindow(window, DWORD(objectId), __uuidof(IAccessible), reinterpret_cast<void**>(&object));
    return SUCCEEDED(result) ? object : nullptr;
}

void Read(FILE* out, const wchar_t* item)
{
    const wchar_t* colon = std::wcschr(item, L':');
    if (!colon)
        return;
    HRESULT result = E_FAIL;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    if (std::wcsncmp(item, L"press:", 6) == 0) {
        if (IAccessible* object = ObjectOf(colon + 1, OBJID_CLIENT, result)) {
            result = object->accDoDefaultAction(self);
            object->Release();
        }
        std::fprintf(out, "%08lx\n", static_cast<unsigned long>(result));
        return;
    }
    IAccessible* object = ObjectOf(std::wstring(item, colon).c_str(), std::wcstol(colon + 1, nullptr, 10), result);
    if (!object) {
        std::fprintf(out, "%08lx 0 0 - - 0\n", static_cast<unsigned long>(result));
        return;
    }
    VARIANT role{}, state{};
    BSTR name = nullptr, action = nullptr;
    long children = 0;
    object->get_accRole(self, &role);
    object->get_accState(self, &state);
    object->get_accName(self, &name);
    object->get_accDefaultAction(self, &action);
    object->get_accChildCount(&children);
    std::fprintf(out, "%08lx %ld %lx %s %s %ld\n", static_cast<unsigned long>(result),
                 role.vt == VT_I4 ? role.lVal : 0L, state.vt == VT_I4 ? static_cast<unsigned long>(state.lVal) : 0UL,
                 Hex(name).c_str(), Hex(action).c_str(), children);
    SysFreeString(name);
    SysFreeString(action);
    object->Release();
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    if (FAILED(CoInitialize(nullptr)))
        return 3;
    FILE* out = _wfopen(argv[1], L"w");
    if (!out)
        return 4;
    for (int i = 2; i < argc; ++i)
        Read(out, argv[i]);
    std::fclose(out);
    CoUninitialize();
    return 0;
}
