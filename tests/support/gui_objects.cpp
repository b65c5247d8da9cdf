/*
 * Counts the process's GDI and USER objects, preferring GetGuiResources. When both of its figures
 * are zero, it falls back to probing GDI handle indices and counting the process's windows.
 */
#include "tests/support/gui_objects.h"

#include <windows.h>

namespace testsupport {

namespace {

long long GdiObjectsByIndex()
{
    long long count = 0;
    // Treats every index from 1 to 0xFFFF as a handle; GetObjectType returns 0 for anything that
    // is not a GDI object, so only live objects add to the count.
    for (ULONG_PTR index = 1; index < 0x10000; ++index)
        count += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
    return count;
}

BOOL CALLBACK CountChild(HWND, LPARAM count)
{
    ++*reinterpret_cast<long long*>(count);
    return TRUE;
}

BOOL CALLBACK CountWindow(HWND window, LPARAM count)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
        ++*reinterpret_cast<long long*>(count);
        // Child windows are counted as well, since EnumChildWindows reaches every descendant of
        // each top-level window of this process.
        EnumChildWindows(window, &CountChild, count);
    }
    return TRUE;
}

long long ProcessWindows()
{
    long long count = 0;
    EnumWindows(&CountWindow, reinterpret_cast<LPARAM>(&count));
    // Message-only windows are not enumerated with the others.
    for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr));)
        CountWindow(window, reinterpret_cast<LPARAM>(&count));
    return count;
}

}  // namespace

GuiObjects CountGuiObjects()
{
    const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    // Zero from both queries is taken to mean the system keeps no counts, which selects the
    // fallback.
    if (gdi || user)
        return {gdi, user, true};
    return {GdiObjectsByIndex(), ProcessWindows(), false};
}

}  // namespace testsupport
