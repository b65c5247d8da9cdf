/*
 * Finds the DPI of the system and of a window by looking up newer user32, shcore and comctl32
 * functions by name. A function that is absent, or that returns zero, leads to the next fallback.
 * SystemFunctions and SystemDpi each fill a function-local static on their first call, and later
 * calls reuse it.
 */
#include "ui/dpi_windows.h"

#include "win/gdi.h"
#include "win/system_library.h"

namespace ui {

namespace {

int ScreenDpi()
{
    const jv::WindowDc screen(nullptr);
    // Both a failed screen DC and a non-positive reading give the base 96.
    const int dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 96;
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
            jv::SystemFunction<decltype(F::getDpiForWindow)>(user32, "GetDpiForWindow"),
            jv::SystemFunction<decltype(F::getSystemMetricsForDpi)>(user32, "GetSystemMetricsForDpi"),
            jv::SystemFunction<decltype(F::getDpiForMonitor)>(shcore, "GetDpiForMonitor"),
            jv::SystemFunction<decltype(F::loadIconWithScaleDown)>(GetModuleHandleW(L"comctl32.dll"),
                                                                   "LoadIconWithScaleDown"),
        };
    }();
    return functions;
}

int SystemDpi()
{
    static const int dpi = [] {
        using Function = UINT(WINAPI*)();
        // GetDpiForSystem is looked up here, apart from the shared table; a zero return falls back
        // to the screen DC.
        if (auto forSystem = jv::SystemFunction<Function>(GetModuleHandleW(L"user32.dll"), "GetDpiForSystem")) {
            if (UINT value = forSystem())
                return int(value);
        }
        return ScreenDpi();
    }();
    return dpi;
}

int WindowDpi(HWND window)
{
    const NewerSystemFunctions& system = SystemFunctions();
    // Without a window there is no monitor to ask, so the system DPI is used.
    if (!window)
        return SystemDpi();
    if (system.getDpiForWindow) {
        if (UINT value = system.getDpiForWindow(window))
            return int(value);
    }
    if (system.getDpiForMonitor) {
        constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
        UINT x = 0, y = 0;
        HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
        // Only the horizontal DPI is used, and an x of zero counts as no answer.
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
