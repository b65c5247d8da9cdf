/*
 * Gives custom-class controls a window whose messages reach their object. CreateWindowOf registers
 * the class on first use and passes the object as the creation parameter. Procedure stores that
 * object in the window's user data at WM_NCCREATE and forwards later messages to the virtual
 * Handle through jv::Guarded. Handle answers erasing, painting and accessibility itself; any other
 * message is offered to ReflectToChild before the default procedure. The link is cleared from both
 * sides, when the window is destroyed and when the object is.
 */
#include "ui/custom_control.h"

#include "ui/accessible.h"
#include "ui/cursors.h"
#include "ui/drag.h"
#include "ui/paint.h"
#include "win/gdi.h"
#include "win/guard.h"

#include <set>
#include <string>

namespace ui {

CustomControl::~CustomControl()
{
    // With the user data cleared, Procedure finds no object and sends any later message for this
    // window straight to DefWindowProcW.
    if (window_)
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
}

bool CustomControl::CreateWindowOf(const wchar_t* className, HWND parent, DWORD style, DWORD exStyle)
{
    // Keyed by class name, so each further control of a class skips registration; a name stays
    // marked even if RegisterClassExW fails, and is not tried again.
    static std::set<std::wstring> registered;
    if (registered.insert(className).second) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &CustomControl::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = ArrowCursor();
        windowClass.lpszClassName = className;
        RegisterClassExW(&windowClass);
    }
    const Rect r = PlacedRect();
    // Passing this as the creation parameter lets Procedure attach the object at WM_NCCREATE,
    // before CreateWindowExW returns.
    HWND window = CreateWindowExW(exStyle, className, L"", WS_CHILD | style | (Layout().visible ? WS_VISIBLE : 0), r.x,
                                  r.y, r.width, r.height, parent, nullptr, GetModuleHandleW(nullptr), this);
    return window != nullptr;
}

LRESULT CustomControl::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(jv::PaintScope(window_).Dc());
        return 0;
    case WM_GETOBJECT:
        if (LRESULT answer = AnswerControlObject(window_, wParam, lParam))
            return answer;
        break;
    }
    LRESULT result = 0;
    if (ReflectToChild(message, wParam, lParam, result))
        return result;
    return DefWindowProcW(window_, message, wParam, lParam);
}

bool CustomControl::HandleMover(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        Raise(Event::MouseDown);
        // The press counts as used whatever HandleDragMessage reports, after MouseDown has been
        // raised.
        HandleDragMessage(window_, message, wParam, lParam);
        return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        return HandleDragMessage(window_, message, wParam, lParam);
    }
    return false;
}

LRESULT CALLBACK CustomControl::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // The object is stored first, so this message and every later one find it through
        // GWLP_USERDATA.
        auto* self = static_cast<CustomControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->Attach(window);
    }
    auto* self = reinterpret_cast<CustomControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The object outlives its window only until the form releases it.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // Nulling window_ keeps the destructor from touching a handle that no longer exists.
        self->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return jv::Guarded([&] { return self->Handle(message, wParam, lParam); });
}

RECT RectInParent(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    // A RECT is two POINTs, left-top and right-bottom, so a count of 2 maps both corners out of
    // screen coordinates.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace ui
