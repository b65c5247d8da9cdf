// The yardstick for start-up timing: a bare Win32 program that shows one empty 776 x 510 window
// and ends on Esc or when its window is closed.
#include <windows.h>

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
