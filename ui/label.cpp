// Transparent label: its parent draws the text (so it may run past the label's rectangle and
// the parent's paint shows through); the label's own window only takes the mouse input. It is
// WS_EX_TRANSPARENT, so neither its parent nor its siblings are clipped by it: whatever lies
// beneath it (a list's header row, say) stays visible.
//
// A label that acts when pressed (a link) is one of the form's keyboard stops: Enter or Space
// press it, and its focus rectangle, drawn by the parent around it, shows once the keyboard is
// used in the window.
#include <windows.h>
#include <oleacc.h>

#include "text/code_page.h"
#include "ui/contrast.h"
#include "ui/controls.h"
#include "ui/cursors.h"
#include "ui/custom_control.h"
#include "ui/fonts.h"
#include "ui/form.h"
#include "ui/paint.h"
#include "ui/window_text.h"
#include "win/gdi.h"
#include "win/messages.h"

namespace ui {

namespace {

class Label final : public CustomControl {
public:
    using CustomControl::CustomControl;

    bool Create(HWND parent)
    {
        font_ = GetFont(Layout().font, Dpi());
        if (!CreateWindowOf(L"JvLabel", parent, 0, WS_EX_TRANSPARENT))
            return false;
        SetWindowTextW(window_, jv::Widen(Layout().text).c_str());
        return true;
    }

    void PaintOnParent(HDC dc) override
    {
        const ControlSpec& layout = Layout();
        const std::wstring text = WindowText(window_);
        if (text.empty())
            return;
        RECT rect = RectInParent(window_);
        jv::SelectGuard font(dc, font_);
        int oldMode = SetBkMode(dc, TRANSPARENT);
        COLORREF oldColour =
            SetTextColor(dc, ShownColour(layout.textColour, IsLink() ? COLOR_HOTLIGHT : COLOR_WINDOWTEXT));
        UINT format = DT_NOCLIP | DT_NOPREFIX;
        format |= layout.align == Align::Center ? DT_CENTER : layout.align == Align::Right ? DT_RIGHT : DT_LEFT;
        format |= layout.wordWrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
        DrawTextW(dc, text.c_str(), int(text.size()), &rect, format);
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
        if (GetFocus() == window_ && Owner().FocusCuesShown()) {
            RECT cue = RectInParent(window_);
            DrawFocusRect(dc, &cue);
        }
    }

    AccessibleFacts Accessible() const override
    {
        const std::wstring text =
            Layout().accessibleName.empty() ? WindowText(window_) : jv::Widen(Layout().accessibleName);
        if (IsLink()) {
            return {.role = ROLE_SYSTEM_LINK,
                    .name = text,
                    .states = STATE_SYSTEM_LINKED,
                    .focusable = true,
                    .defaultAction = kPressAction};
        }
        // A label without text (one that only covers something) is no text to read.
        return {.role = ROLE_SYSTEM_STATICTEXT, .name = text, .states = STATE_SYSTEM_READONLY, .listed = !text.empty()};
    }

    void TextChanged() override
    {
        // The parent draws the text, and it may reach outside the label.
        RedrawWindow(GetParent(window_), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    void ApplyDpi() override
    {
        CustomControl::ApplyDpi();
        font_ = GetFont(Layout().font, Dpi());
    }

private:
    // Pressing it does something: a link.
    bool IsLink() const { return Owner().Handles(Layout().name, Event::MouseDown); }

    LRESULT Press()
    {
        Raise(Event::MouseDown);
        return 0;
    }

    // Its focus rectangle is drawn by the parent.
    void RepaintCue()
    {
        RECT rect = RectInParent(window_);
        RedrawWindow(GetParent(window_), &rect, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kDefaultActionMessage)
            return Press();
        // The label's own window paints nothing: its parent draws the text.
        switch (message) {
        case WM_SHOWWINDOW:
            // The text is drawn by the parent, which must forget or learn it.
            InvalidateRect(GetParent(window_), nullptr, TRUE);
            break;
        case WM_SETCURSOR:
            if (Layout().handCursor) {
                SetCursor(HandCursor());
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN:
            return Press();
        case WM_KEYDOWN:
            if ((wParam == VK_RETURN || wParam == VK_SPACE) && IsLink()) {
                if (!jv::IsAutoRepeat(lParam))
                    Press();
                return 0;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            RepaintCue();
            break;
        // The font the text is drawn in, as for the system's controls.
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(font_);
        case WM_SETFONT:
            font_ = reinterpret_cast<HFONT>(wParam);
            if (jv::RedrawRequested(lParam))
                TextChanged();
            return 0;
        }
        return CustomControl::Handle(message, wParam, lParam);
    }

    HFONT font_ = nullptr;  // owned by the font cache (or stock)
};

}  // namespace

std::unique_ptr<Control> MakeLabel(Form& form, const ControlSpec& layout, HWND parent)
{
    return MakeControl<Label>(form, layout, parent);
}

}  // namespace ui
