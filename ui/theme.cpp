/*
 * Gives this thread's standard controls a flat coloured look from one of three schemes.
 * EnableThemedLook picks the scheme, installs a CBT hook so controls created later are subclassed,
 * and walks the existing windows to subclass those too. Apply marks each window with a property so
 * it is subclassed once. The subclass paints push buttons whole, lets the system draw check boxes,
 * radio buttons, group boxes, combo boxes and up-down controls before drawing an outline over
 * them, and outlines edits in their frame. The scheme pointer, the hook handle and the window
 * properties are state that every step shares.
 */
#include "ui/theme.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cwctype>
#include <string>

#include "ui/dpi.h"
#include "ui/dpi_windows.h"
#include "ui/keyboard.h"
#include "ui/paint.h"
#include "ui/window_text.h"
#include "win/gdi.h"
#include "win/guard.h"

namespace ui {

namespace {

// Its presence marks a window as subclassed: Apply tests it so no window is subclassed twice,
// IsThemed reports it, and WM_NCDESTROY removes it.
constexpr wchar_t kThemedProp[] = L"JvThemed";

struct Scheme {
    // outline frames the controls; top and bottom end a push button's vertical gradient; hot
    // replaces top under the mouse; pressed starts the gradient, which then ends at top.
    COLORREF outline, top, bottom, hot, pressed;
};

// Indexed by the ThemeScheme value minus one, so only values 1 to 3 select a scheme.
constexpr Scheme kSchemes[] = {
    {RGB(123, 158, 189), RGB(243, 247, 252), RGB(205, 222, 240), RGB(225, 238, 252), RGB(180, 205, 232)},
    {RGB(147, 160, 112), RGB(247, 249, 240), RGB(218, 226, 196), RGB(236, 242, 222), RGB(196, 208, 164)},
    {RGB(165, 172, 178), RGB(250, 250, 252), RGB(220, 222, 228), RGB(238, 240, 244), RGB(196, 200, 208)},
};

HHOOK hook = nullptr;
// Null until EnableThemedLook accepts a scheme; the hook themes nothing while it is null, and the
// painting helpers read it without a check.
const Scheme* active = nullptr;

enum class Target { None, PushButton, CheckBox, RadioButton, GroupBox, Edit, ComboBox, UpDown };

Target TargetOf(HWND window)
{
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    // Class names are compared in lower case, so any capitalisation of the registered name
    // matches.
    std::wstring cls(name);
    for (wchar_t& c : cls)
        c = wchar_t(std::towlower(c));
    LONG style = GetWindowLongW(window, GWL_STYLE);
    if (cls == L"button") {
        // BS_TYPEMASK keeps only the button kind; three-state boxes count as check boxes because
        // their mark is the same square.
        switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            return Target::PushButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return Target::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return Target::RadioButton;
        case BS_GROUPBOX:
            return Target::GroupBox;
        default:
            return Target::None;  // owner-drawn and user buttons draw themselves
        }
    }
    if (cls == L"edit")
        return Target::Edit;
    if (cls == L"combobox")
        return Target::ComboBox;
    if (cls == L"msctls_updown32")
        return Target::UpDown;
    return Target::None;
}

void Outline(HDC dc, const RECT& rect)
{
    jv::GdiObject<HBRUSH> brush(CreateSolidBrush(active->outline));
    FrameRect(dc, &rect, brush.Get());
}

void Gradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom)
{
    // TRIVERTEX holds 16 bits per channel, so each 8-bit component moves into the high byte: 205
    // becomes 0xCD00.
    TRIVERTEX vertices[2] = {
        {rect.left, rect.top, COLOR16(GetRValue(top) << 8), COLOR16(GetGValue(top) << 8), COLOR16(GetBValue(top) << 8),
         0},
        {rect.right, rect.bottom, COLOR16(GetRValue(bottom) << 8), COLOR16(GetGValue(bottom) << 8),
         COLOR16(GetBValue(bottom) << 8), 0},
    };
    GRADIENT_RECT span{0, 1};
    // Fills vertically, from the first vertex's colour at the top edge to the second's at the
    // bottom.
    GdiGradientFill(dc, vertices, 2, &span, 1, GRADIENT_FILL_RECT_V);
}

void PaintPushButton(HWND window, HDC dc)
{
    RECT rect;
    GetClientRect(window, &rect);
    LRESULT state = SendMessageW(window, BM_GETSTATE, 0, 0);
    bool pressed = state & BST_PUSHED;
    bool hot = state & BST_HOT;
    bool enabled = IsWindowEnabled(window);
    // A pushed button runs from the pressed colour down to the normal top colour; a hot one only
    // changes the top end.
    if (pressed)
        Gradient(dc, rect, active->pressed, active->top);
    else
        Gradient(dc, rect, hot ? active->hot : active->top, active->bottom);
    Outline(dc, rect);
    const std::wstring text = WindowText(window);
    jv::SelectGuard font(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    // The caption shifts one pixel right and down while pushed; the focus cue takes a fresh client
    // rectangle, so it stays put.
    if (pressed)
        OffsetRect(&rect, 1, 1);
    DrawTextW(dc, text.c_str(), int(text.size()), &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (GetFocus() == window) {
        RECT focus;
        GetClientRect(window, &focus);
        DrawFocusCue(dc, focus, WindowDpi(window));
    }
}

// The mark of a check box or radio button: a box at the left, vertically centred, 13 pixels at
// 96 DPI and scaled like the system's own mark.
RECT MarkRect(HWND window)
{
    RECT rect;
    GetClientRect(window, &rect);
    int size = ScaleLength(13, WindowDpi(window));
    // Integer division centres the mark: in a client area 20 pixels high, a 13-pixel mark gets top
    // 3.
    int top = (rect.bottom - size) / 2;
    return {0, top, size, top + size};
}

// Draws through a window DC over what the system has just painted; push buttons and edits never
// reach it from WM_PAINT.
void OverlayOutline(HWND window, Target target)
{
    jv::WindowDc windowDc(window);
    HDC dc = windowDc.Get();
    RECT rect;
    GetClientRect(window, &rect);
    switch (target) {
    case Target::CheckBox:
        Outline(dc, MarkRect(window));
        break;
    case Target::RadioButton: {
        RECT mark = MarkRect(window);
        jv::GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, active->outline));
        {
            jv::SelectGuard penGuard(dc, pen.Get());
            jv::SelectGuard brushGuard(dc, GetStockObject(NULL_BRUSH));
            Ellipse(dc, mark.left, mark.top, mark.right, mark.bottom);
        }
        break;
    }
    case Target::GroupBox: {
        // The frame runs through the middle of the caption's line; keep the caption readable.
        jv::SelectGuard font(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        const std::wstring text = WindowText(window);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
        // The frame starts half a text line down, so its top edge crosses the caption's middle;
        // the excluded strip keeps the outline off the caption text.
        RECT frame{rect.left, rect.top + metrics.tmHeight / 2, rect.right, rect.bottom};
        if (!text.empty())
            ExcludeClipRect(dc, 6, rect.top, 10 + extent.cx, rect.top + metrics.tmHeight);
        Outline(dc, frame);
        break;
    }
    case Target::ComboBox:
    case Target::UpDown:
        Outline(dc, rect);
        break;
    default:
        break;
    }
}

LRESULT CALLBACK ThemedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data);

LRESULT ThemedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR data)
{
    auto target = static_cast<Target>(data);
    switch (message) {
    case WM_PAINT:
        if (target == Target::PushButton) {
            PaintPushButton(window, jv::PaintScope(window).Dc());
            return 0;
        }
        // Other kinds let the system paint first and are outlined on top; edits are outlined in
        // WM_NCPAINT, so their client painting passes straight through.
        if (target != Target::Edit) {
            LRESULT result = DefSubclassProc(window, message, wParam, lParam);
            OverlayOutline(window, target);
            return result;
        }
        break;
    // The DC comes in wParam here; only push buttons need drawing of their own.
    case WM_PRINTCLIENT:
        if (target == Target::PushButton) {
            PaintPushButton(window, reinterpret_cast<HDC>(wParam));
            return 0;
        }
        break;
    case WM_NCPAINT:
        if (target == Target::Edit) {
            LRESULT result = DefSubclassProc(window, message, wParam, lParam);
            LONG style = GetWindowLongW(window, GWL_STYLE);
            LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
            if ((style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE)) {
                jv::WindowDc dc(window, jv::WindowDc::Whole);
                RECT rect;
                GetWindowRect(window, &rect);
                // The whole-window DC has its origin at the window's top-left, so the screen
                // rectangle is moved to start at 0,0.
                OffsetRect(&rect, -rect.left, -rect.top);
                Outline(dc.Get(), rect);
            }
            return result;
        }
        break;
    case WM_MOUSEMOVE:
        // JvHot is set on the first move only; TrackMouseEvent then asks for WM_MOUSELEAVE, which
        // removes it and repaints, so the next entry starts tracking again.
        if (target == Target::PushButton && !GetPropW(window, L"JvHot")) {
            SetPropW(window, L"JvHot", reinterpret_cast<HANDLE>(1));
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
            InvalidateRect(window, nullptr, FALSE);
        }
        break;
    case WM_MOUSELEAVE:
        RemovePropW(window, L"JvHot");
        InvalidateRect(window, nullptr, FALSE);
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    // Each of these changes the focus, enabled or pushed state that PaintPushButton reads, so the
    // button is repainted after the default handling records it.
    case BM_SETSTATE:
        if (target == Target::PushButton) {
            LRESULT result = DefSubclassProc(window, message, wParam, lParam);
            InvalidateRect(window, nullptr, FALSE);
            return result;
        }
        break;
    case WM_NCDESTROY:
        // The subclass and both properties go as the window is destroyed.
        RemoveWindowSubclass(window, &ThemedProcedure, 0);
        RemovePropW(window, kThemedProp);
        RemovePropW(window, L"JvHot");
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK ThemedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    return jv::Guarded([&] { return ThemedMessage(window, message, wParam, lParam, data); });
}

void Apply(HWND window)
{
    // The hook and a later EnableThemedLook's enumeration can both reach the same window; the mark
    // makes the second visit do nothing.
    if (GetPropW(window, kThemedProp))
        return;
    Target target = TargetOf(window);
    if (target == Target::None)
        return;
    SetPropW(window, kThemedProp, reinterpret_cast<HANDLE>(1));
    // The target rides in the subclass data, so ThemedMessage knows the control's kind without
    // reading its class again.
    SetWindowSubclass(window, &ThemedProcedure, 0, DWORD_PTR(target));
    // A window already shown is repainted with its frame so the new look appears at once.
    if (IsWindowVisible(window))
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
}

// The hook and the enumeration callbacks run inside user32: a window that cannot be themed (out
// of memory) stays as the system draws it, and the creation or enumeration goes on.
void ApplyGuarded(HWND window)
{
    jv::Guarded([&] {
        Apply(window);
        return LRESULT(0);
    });
}

LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam)
{
    // The hook sees each window of this thread while it is created, before its first paint.
    if (code == HCBT_CREATEWND && active)
        ApplyGuarded(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(hook, code, wParam, lParam);
}

BOOL CALLBACK ApplyToChild(HWND window, LPARAM)
{
    ApplyGuarded(window);
    return TRUE;
}

BOOL CALLBACK ApplyToTopLevel(HWND window, LPARAM)
{
    ApplyGuarded(window);
    EnumChildWindows(window, &ApplyToChild, 0);
    return TRUE;
}

}  // namespace

void EnableThemedLook(ThemeScheme scheme)
{
    int index = int(scheme) - 1;
    // Any other value leaves the current look as it is.
    if (index < 0 || index > 2)
        return;
    active = &kSchemes[index];
    // The hook is installed once and covers only this thread; later calls switch the scheme, which
    // windows already themed use from their next paint.
    if (!hook)
        hook = SetWindowsHookExW(WH_CBT, &CreationHook, nullptr, GetCurrentThreadId());
    EnumThreadWindows(GetCurrentThreadId(), &ApplyToTopLevel, 0);
}

bool ThemedLookEnabled()
{
    return active != nullptr;
}

bool IsThemed(HWND window)
{
    return window && GetPropW(window, kThemedProp) != nullptr;
}

COLORREF ThemeOutlineColour()
{
    // Gives the first scheme's outline while no look is enabled, so callers get a colour in either
    // case.
    return active ? active->outline : kSchemes[0].outline;
}

}  // namespace ui
