/*
 * Tracks one drag at a time in file-level state. A press records the surface, the pointer and the
 * top-level window's corner in screen coordinates, then captures the mouse. Each move places the
 * window at that corner plus the pointer's travel, and a release or lost capture ends the drag.
 */
#include "ui/drag.h"

#include "win/messages.h"

namespace ui {

namespace {

struct DragState {
    HWND surface = nullptr;
    POINT startCursor{};  // screen coordinates
    POINT startWindow{};
};

DragState drag;

POINT ScreenPoint(HWND surface, LPARAM lParam)
{
    // Screen coordinates are needed because the surface moves with the window, so client
    // coordinates of a still pointer would change.
    POINT point = jv::MousePoint(lParam);
    ClientToScreen(surface, &point);
    return point;
}

}  // namespace

bool HandleDragMessage(HWND surface, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        HWND root = GetAncestor(surface, GA_ROOT);
        RECT rect;
        GetWindowRect(root, &rect);
        drag = {surface, ScreenPoint(surface, lParam), {rect.left, rect.top}};
        SetCapture(surface);
        return true;
    }
    case WM_MOUSEMOVE: {
        if (drag.surface != surface)
            return false;
        POINT now = ScreenPoint(surface, lParam);
        HWND root = GetAncestor(surface, GA_ROOT);
        // For example, a window at (100, 50), a press at (300, 200) and the pointer now at (310,
        // 190) put the window at (110, 40).
        SetWindowPos(root, nullptr, drag.startWindow.x + now.x - drag.startCursor.x,
                     drag.startWindow.y + now.y - drag.startCursor.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }
    case WM_LBUTTONUP:
        if (drag.surface != surface)
            return false;
        drag.surface = nullptr;
        ReleaseCapture();
        return true;
    case WM_CAPTURECHANGED:
        // Losing capture ends the drag but returns false, so the message still reaches default
        // handling.
        if (drag.surface == surface)
            drag.surface = nullptr;
        return false;
    default:
        return false;
    }
}

}  // namespace ui
