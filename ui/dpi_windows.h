// The DPI of windows and of the system, and system measures at a DPI, on every Windows version
// the program runs on (the per-monitor functions exist from Windows 10 1607 on).
#pragma once

#include <windows.h>

namespace ui {

// The DPI the window is shown at; the system DPI where the system cannot tell per window.
int WindowDpi(HWND window);
// The DPI of the primary display when the program started (what system fonts are made for).
int SystemDpi();
// GetSystemMetrics at dpi.
int SystemMetricForDpi(int index, int dpi);

}  // namespace ui
