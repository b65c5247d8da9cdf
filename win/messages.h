// Message parameters decoded once, by name, for every window procedure of the program, window
// handles compared, and the message-only windows that receive what workers post.
#pragma once

#include <windows.h>
#include <windowsx.h>

namespace jv {

// WM_KEYDOWN / WM_SYSKEYDOWN sent again by the keyboard's auto-repeat: the key was already down
// (bit 30 of lParam).
inline bool IsAutoRepeat(LPARAM lParam)
{
    return (lParam & (LPARAM(1) << 30)) != 0;
}

// WM_SYSKEYDOWN / WM_SYSKEYUP / WM_SYSCHAR with Alt held (bit 29 of lParam, the context code);
// without it a system key is one the active window got while no window had the focus.
inline bool IsAltHeld(LPARAM lParam)
{
    return (lParam & (LPARAM(1) << 29)) != 0;
}

// Whether two handles name the same window (false for a null one). Window handles are 32-bit
// values, and a 64-bit process may see one sign-extended in one message and not in another: only
// the low half counts.
inline bool SameWindow(HWND a, HWND b)
{
    return a && b && HandleToULong(a) == HandleToULong(b);
}

// The client point of a mouse message (signed: left of or above the client area is negative).
inline POINT MousePoint(LPARAM lParam)
{
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// WM_SETFONT: whether the control is to redraw itself at once.
inline bool RedrawRequested(LPARAM lParam)
{
    return LOWORD(lParam) != 0;
}

// A message-only window of the calling thread, its class registered with `procedure` on first use;
// nullptr when it cannot be made. For receiving posted results and timers with no window shown.
inline HWND CreateMessageWindow(const wchar_t* className, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    return CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace jv
