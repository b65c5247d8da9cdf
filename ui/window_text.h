// A window's text, read through the wide API.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

// Empty for a window without text, or no window.
std::wstring WindowText(HWND window);

}  // namespace ui
