// Drawing shared by the containers: transparent children ask their parent to paint its own
// content (background and the texts of its labels) into their DC, so what lies behind them
// shows through.
#pragma once

#include <windows.h>

namespace ui {

// Sent to a container: paint your content into the DC (WPARAM), in your client coordinates.
extern const UINT kPaintContentMessage;

void PaintParentContent(HWND child, HDC dc);
// Draws the text of every visible label that is a direct child of container.
void PaintChildLabels(HWND container, HDC dc);
void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
// Takes the window's visible children out of the DC's clipping region, as WS_CLIPCHILDREN would
// for a window made without it; transparent children (labels) stay in, their parent draws them.
void ExcludeChildren(HWND window, HDC dc);

}  // namespace ui
