// Transparent label: its parent draws the text (so it may run past the label's rectangle and
// the parent's paint shows through); the label's own window only takes the mouse input. It is
// WS_EX_TRANSPARENT, so neither its parent nor its siblings are clipped by it: whatever lies
// beneath it (a list's header row, say) stays visible.
#include "text/code_page.h"
#include "ui/controls.h"
#include "ui/cursors.h"
#include "ui/custom_control.h"
#include "ui/fonts.h"
#include "ui/paint.h"
#include "ui/window_text.h"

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
        SelectGuard font(dc, font_);
        int oldMode = SetBkMode(dc, TRANSPARENT);
        COLORREF oldColour = SetTextColor(dc, layout.textColour);
        UINT format = DT_NOCLIP | DT_NOPREFIX;
        format |= layout.align == Align::Center ? DT_CENTER : layout.align == Align::Right ? DT_RIGHT : DT_LEFT;
        format |= layout.wordWrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
        DrawTextW(dc, text.c_str(), int(text.size()), &rect, format);
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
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
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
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
            Raise(Event::MouseDown);
            return 0;
        // The font the text is drawn in, as for the system's controls.
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(font_);
        case WM_SETFONT:
            font_ = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam))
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
