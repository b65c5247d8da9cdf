// Moving a borderless window by pressing and dragging on one of its surfaces (the window
// itself, a frame box or a picture box). The surface captures the mouse and moves its top-level
// window by the distance the pointer travelled; it works from the messages' own coordinates.
#pragma once

#include <windows.h>

namespace ui {

// Handles WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP and WM_CAPTURECHANGED for a draggable
// surface; true when the message was part of a drag.
bool HandleDragMessage(HWND surface, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace ui
