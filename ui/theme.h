// The themed look: one switch that redraws the UI thread's standard push buttons, check boxes,
// radio buttons, group boxes, edit boxes, combo boxes and up-down controls in a colour scheme,
// those that exist and those created later (message box buttons included). Owner-drawn buttons
// (the image buttons) and every other kind are left alone.
#pragma once

#include <windows.h>

namespace ui {

enum class ThemeScheme { Blue = 1, Olive = 2, Silver = 3 };

void EnableThemedLook(ThemeScheme scheme);
bool ThemedLookEnabled();
// True when the window draws in the themed look.
bool IsThemed(HWND window);
// The outline colour of the scheme in use (RGB(123,158,189) for the blue scheme).
COLORREF ThemeOutlineColour();

}  // namespace ui
