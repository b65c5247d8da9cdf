// The DPI of windows and of the system, and system measures at a DPI, on every Windows version
// the program runs on (the per-window functions exist from Windows 10 1607 on, the per-monitor
// one from Windows 8.1 on).
#pragma once

#include <windows.h>

namespace ui {

// The system functions that older Windows versions lack, looked up once at run time; nullptr
// where the system has none. Tests clear them (jv::Replace) to run as such a system would.
struct NewerSystemFunctions {
    UINT(WINAPI* getDpiForWindow)(HWND);                                          // user32, Windows 10 1607
    int(WINAPI* getSystemMetricsForDpi)(int, UINT);                               // user32, Windows 10 1607
    HRESULT(WINAPI* getDpiForMonitor)(HMONITOR, int, UINT*, UINT*);               // shcore, Windows 8.1
    HRESULT(WINAPI* loadIconWithScaleDown)(HINSTANCE, PCWSTR, int, int, HICON*);  // comctl32 6
};
NewerSystemFunctions& SystemFunctions();

// The DPI the window is shown at: its own, else its monitor's (Windows 8.1 and Windows 10 before
// 1607 read the manifest's per-monitor awareness as version 1, without per-window DPI), else the
// system's.
int WindowDpi(HWND window);
// The DPI of the primary display when the program started (what system fonts are made for).
int SystemDpi();
// GetSystemMetrics at dpi.
int SystemMetricForDpi(int index, int dpi);

}  // namespace ui
