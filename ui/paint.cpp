/*
 * Helpers for painting transparent controls: a child shifts its DC and sends kPaintContentMessage
 * so that its parent paints its own background and label texts there, and containers clip away
 * their opaque children.
 */
#include "ui/paint.h"

#include "ui/control.h"

namespace ui {

const UINT kPaintContentMessage = RegisterWindowMessageW(L"JvPaintContent");

void PaintParentContent(HWND child, HDC dc)
{
    HWND parent = GetParent(child);
    if (!parent)
        return;
    POINT origin{0, 0};
    MapWindowPoints(child, parent, &origin, 1);
    POINT old;
    // The parent paints in its own coordinates. A child at (10, 20) moves the origin by (-10,
    // -20), so the parent's point (10, 20) lands on the child's (0, 0).
    OffsetViewportOrgEx(dc, -origin.x, -origin.y, &old);
    SendMessageW(parent, kPaintContentMessage, reinterpret_cast<WPARAM>(dc), 0);
    // The origin is put back so that the child's own drawing afterwards is not shifted.
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

void PaintChildLabels(HWND container, HDC dc)
{
    // Bottom of the z-order first, so a label lying above another also draws above it.
    for (HWND child = GetWindow(GetWindow(container, GW_CHILD), GW_HWNDLAST); child;
         child = GetWindow(child, GW_HWNDPREV)) {
        if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        if (Control* control = ControlFromWindow(child); control && control->Layout().kind == Kind::Label)
            control->PaintOnParent(dc);
    }
}

void ExcludeChildren(HWND window, HDC dc)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) ||
            (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT))
            continue;
        RECT rect;
        GetWindowRect(child, &rect);
        // The two corners go from screen to the window's client coordinates, which ExcludeClipRect
        // expects.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
        ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    }
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    COLORREF old = SetBkColor(dc, colour);
    // An opaque ExtTextOutW call with no text fills the rectangle with the background colour.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

}  // namespace ui
