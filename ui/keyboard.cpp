#include "ui/keyboard.h"

#include <algorithm>
#include <vector>

#include "ui/dpi.h"
#include "ui/form.h"
#include "win/messages.h"

namespace ui {

namespace {

bool lastInputWasKeyboard = false;

void NoteInput(const MSG& message)
{
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        lastInputWasKeyboard = true;
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        lastInputWasKeyboard = false;
        break;
    }
}

}  // namespace

bool LastInputWasKeyboard()
{
    return lastInputWasKeyboard;
}

bool TranslateNavigationKey(const MSG& message)
{
    NoteInput(message);
    // With no window focused (the focused one was disabled or hidden), keys reach the active
    // window as system keys; without Alt (bit 29) Tab is still Tab.
    const bool tab = message.wParam == VK_TAB && (message.message == WM_KEYDOWN ||
                                                  (message.message == WM_SYSKEYDOWN && !jv::IsAltHeld(message.lParam)));
    if (!tab || !message.hwnd)
        return false;
    // Ctrl+Tab and Alt+Tab are not the form's.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return false;
    Form* form = FormFromWindow(GetAncestor(message.hwnd, GA_ROOT));
    if (!form)
        return false;
    MoveFocus(*form, GetKeyState(VK_SHIFT) < 0);
    return true;
}

void MoveFocus(Form& form, bool backwards)
{
    // The keyboard is in use: the cues show from now on, on the control that gets the focus too.
    SendMessageW(form.Window(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    const std::vector<HWND> stops = form.TabStops();
    if (stops.empty())
        return;
    // The stop that has the focus or holds the window that has it; from outside them all, Tab
    // starts at the first and Shift+Tab at the last.
    const HWND focus = GetFocus();
    auto at = std::find_if(stops.begin(), stops.end(),
                           [focus](HWND stop) { return jv::SameWindow(stop, focus) || IsChild(stop, focus); });
    const size_t count = stops.size();
    size_t next;
    if (at == stops.end())
        next = backwards ? count - 1 : 0;
    else
        next = (size_t(at - stops.begin()) + (backwards ? count - 1 : 1)) % count;
    HWND target = stops[next];
    SetFocus(target);
    // An edit field reached by the keyboard has its text selected, as in the system's dialogs.
    if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(target, EM_SETSEL, 0, -1);
}

int FocusInset(int dpi)
{
    return ScaleLength(3, dpi);
}

void DrawFocusCue(HDC dc, RECT rect, int dpi)
{
    const int inset = FocusInset(dpi);
    InflateRect(&rect, -inset, -inset);
    if (rect.right > rect.left && rect.bottom > rect.top)
        DrawFocusRect(dc, &rect);
}

}  // namespace ui
