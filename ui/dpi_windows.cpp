#include "ui/dpi_windows.h"

namespace ui {

namespace {

template <typename Function>
Function User32Function(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

int ScreenDpi()
{
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

}  // namespace

int SystemDpi()
{
    static const int dpi = [] {
        using Function = UINT(WINAPI*)();
        if (auto forSystem = User32Function<Function>("GetDpiForSystem"))
            if (UINT value = forSystem())
                return int(value);
        return ScreenDpi();
    }();
    return dpi;
}

int WindowDpi(HWND window)
{
    using Function = UINT(WINAPI*)(HWND);
    static const auto forWindow = User32Function<Function>("GetDpiForWindow");
    if (forWindow && window)
        if (UINT value = forWindow(window))
            return int(value);
    return SystemDpi();
}

int SystemMetricForDpi(int index, int dpi)
{
    using Function = int(WINAPI*)(int, UINT);
    static const auto forDpi = User32Function<Function>("GetSystemMetricsForDpi");
    if (forDpi)
        return forDpi(index, UINT(dpi));
    // Older systems measure at the system DPI only.
    return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

}  // namespace ui
