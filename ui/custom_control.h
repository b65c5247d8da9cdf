// Base of the kinds that are windows of our own classes (frame box, label, picture box, page
// container): registers the class once and routes its messages to the object.
#pragma once

#include "ui/control.h"

namespace ui {

class CustomControl : public Control {
public:
    using Control::Control;

protected:
    // Creates a window of the class (registered on first use) with this object attached.
    bool CreateWindowOf(const wchar_t* className, HWND parent, DWORD style, DWORD exStyle);
    virtual LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// The rectangle of a control in its parent's client coordinates.
RECT RectInParent(HWND window);

}  // namespace ui
