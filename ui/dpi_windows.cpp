#include "ui/dpi_windows.h"

#include "win/system_library.h"

namespace ui {

namespace {

template <typename Function>
Function Lookup(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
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

NewerSystemFunctions& SystemFunctions()
{
    static NewerSystemFunctions functions = [] {
        using F = NewerSystemFunctions;
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        // Only the system's own copy (shcore is no library every process has loaded).
        HMODULE shcore = jv::LoadSystemLibrary("shcore.dll");
        return F{
            Lookup<decltype(F::getDpiForWindow)>(user32, "GetDpiForWindow"),
            Lookup<decltype(F::getSystemMetricsForDpi)>(user32, "GetSystemMetricsForDpi"),
            Lookup<decltype(F::getDpiForMonitor)>(shcore, "GetDpiForMonitor"),
            Lookup<decltype(F::loadIconWithScaleDown)>(GetModuleHandleW(L"comctl32.dll"), "LoadIconWithScaleDown"),
        };
    }();
    return functions;
}

int SystemDpi()
{
    static const int dpi = [] {
        using Function = UINT(WINAPI*)();
        if (auto forSystem = Lookup<Function>(GetModuleHandleW(L"user32.dll"), "GetDpiForSystem"))
            if (UINT value = forSystem())
                return int(value);
        return ScreenDpi();
    }();
    return dpi;
}

int WindowDpi(HWND window)
{
    const NewerSystemFunctions& system = SystemFunctions();
    if (!window)
        return SystemDpi();
    if (system.getDpiForWindow)
        if (UINT value = system.getDpiForWindow(window))
            return int(value);
    if (system.getDpiForMonitor) {
        constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
        UINT x = 0, y = 0;
        HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
        if (SUCCEEDED(system.getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) && x)
            return int(x);
    }
    return SystemDpi();
}

int SystemMetricForDpi(int index, int dpi)
{
    if (auto forDpi = SystemFunctions().getSystemMetricsForDpi)
        return forDpi(index, UINT(dpi));
    // Older systems measure at the system DPI only.
    return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

}  // namespace ui
