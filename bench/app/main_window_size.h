// How the start-up harnesses know the program's main window (or a yardstick's) from its other
// windows: 776 x 510 at 96 DPI, or scaled to the display's DPI.
#pragma once

#include <windows.h>

inline bool IsMainWindowSized(HWND window)
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return false;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    return (width == 776 && height == 510) || (width == MulDiv(776, dpi, 96) && height == MulDiv(510, dpi, 96));
}
