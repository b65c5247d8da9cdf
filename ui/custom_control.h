// Base of the kinds that are windows of our own classes (frame box, label, picture box, page
// container): registers the class once and routes its messages to the object.
#pragma once

#include "ui/control.h"

namespace ui {

class CustomControl : public Control {
public:
    using Control::Control;
    // The window keeps no pointer to the object once it is gone.
    ~CustomControl() override;

protected:
    // Creates a window of the class (registered on first use) with this object attached.
    bool CreateWindowOf(const wchar_t* className, HWND parent, DWORD style, DWORD exStyle);
    // Erasing is left to Paint, which draws the whole rectangle in WM_PAINT.
    virtual LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Paint(HDC) { }
    // A press raises MouseDown, and pressing and dragging moves the top-level window; true when
    // the message was used for that.
    bool HandleMover(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// The rectangle of a control in its parent's client coordinates.
RECT RectInParent(HWND window);

}  // namespace ui
