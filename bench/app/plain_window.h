// The one window of the start-up timing's yardsticks (the bare program and the floor): an empty
// 776 x 510 popup, centred, of the class the timing harness looks for; it ends the program on Esc
// or when closed. Header-only, so a yardstick links nothing it would not link anyway.
#pragma once

#include <windows.h>

namespace apptest {

inline LRESULT CALLBACK PlainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Shows the window and runs the message loop until it is gone.
inline int RunPlainWindow(HINSTANCE instance)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &PlainWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"JvForm";  // the timing harness looks for this class
    RegisterClassW(&windowClass);
    int x = (GetSystemMetrics(SM_CXSCREEN) - 776) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - 510) / 2;
    CreateWindowExW(WS_EX_APPWINDOW, L"JvForm", L"", WS_POPUP | WS_VISIBLE, x, y, 776, 510, nullptr, nullptr, instance,
                    nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace apptest
