// Stands in for an installed copy's uninstaller that a user replaced with a program of their own:
// when anything runs it, it writes the file that JV_UNINSTALLER_MARKER names (beside itself when
// that is not set) and ends with exit code 0, changing nothing else.
#include <windows.h>

#include <string>

int main()
{
    wchar_t path[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"JV_UNINSTALLER_MARKER", path, MAX_PATH)) {
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring beside(path);
        beside += L".ran";
        lstrcpynW(path, beside.c_str(), MAX_PATH);
    }
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, "ran", 3, &written, nullptr);
        CloseHandle(file);
    }
    return 0;
}
