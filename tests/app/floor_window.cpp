// The floor for start-up timing: a program that does exactly the start-up work Jorvane.exe
// cannot avoid, and nothing else: one HTTP GET of the version document through the program's own
// client (same flags, same server), ATL.DLL loaded and AtlAxWinInit called (what mapping the
// Flash host module needs), then one empty 776 x 510 window. Ends on Esc or when its window is
// closed.
#include <windows.h>

#include "app/web_server.h"
#include "net/http.h"

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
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

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    HttpGet(app::WebServerUrl("/kest/Vditionh.txt"));
    if (HMODULE atl = LoadLibraryW(L"ATL.DLL")) {
        using Init = BOOL(WINAPI*)();
        if (auto init = reinterpret_cast<Init>(reinterpret_cast<void*>(GetProcAddress(atl, MAKEINTRESOURCEA(42)))))
            init();
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Procedure;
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
