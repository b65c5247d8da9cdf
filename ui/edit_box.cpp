// Edit box: the system edit control with its own colours, alignment, font and password mask; the
// window's colours with high contrast on.
#include "text/code_page.h"
#include "ui/accessible.h"
#include "ui/contrast.h"
#include "ui/controls.h"
#include "ui/fonts.h"
#include "ui/paint.h"
#include "win/gdi.h"

namespace ui {

namespace {

// Wraps a system EDIT window. Its colours are answered through reflected WM_CTLCOLOR messages with
// a brush the object owns, and it raises TextChanged and GotFocus from its edit notifications.
class EditBox final : public Control {
public:
    using Control::Control;

    bool Create(HWND parent)
    {
        const ControlSpec& layout = Layout();
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | ES_AUTOHSCROLL | (layout.visible ? WS_VISIBLE : 0);
        // Center and Right pick their styles; every other alignment is left-aligned.
        style |= layout.align == Align::Center ? ES_CENTER : layout.align == Align::Right ? ES_RIGHT : ES_LEFT;
        if (layout.passwordMask)
            style |= ES_PASSWORD;
        if (layout.border)
            style |= WS_BORDER;
        const Rect r = PlacedRect();
        // The system EDIT class keeps its own window procedure, so no object is passed at
        // creation; the object is attached once the window exists.
        HWND window = CreateWindowExW(0, L"EDIT", jv::Widen(layout.text).c_str(), style, r.x, r.y, r.width, r.height,
                                      parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!window)
            return false;
        Attach(window);
        // The font comes from the shared cache at this control's DPI; FALSE skips an immediate
        // redraw.
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(layout.font, Dpi())), FALSE);
        if (layout.passwordMask) {
            std::wstring mask = jv::Widen(std::string(1, layout.passwordMask));
            // The mask is one narrow character widened; if widening yields nothing, '*' is used.
            SendMessageW(window, EM_SETPASSWORDCHAR, mask.empty() ? L'*' : mask[0], 0);
        }
        NameSystemControl(window, jv::Widen(layout.accessibleName));
        // Makes the first brush, before any WM_CTLCOLOR message asks for it.
        ColoursChanged();
        return true;
    }

    // Reset replaces the brush, so the one returned before a colour change is no longer valid.
    void ColoursChanged() override { brush_.Reset(CreateSolidBrush(Background())); }

    void ApplyDpi() override
    {
        Control::ApplyDpi();
        SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(Layout().font, Dpi())), FALSE);
    }

    bool Reflect(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override
    {
        switch (message) {
        case WM_CTLCOLOREDIT:
        // The edit control sends WM_CTLCOLORSTATIC instead when it is read-only or disabled, so
        // both are answered alike.
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, ShownColour(Layout().textColour, COLOR_WINDOWTEXT));
            SetBkColor(dc, Background());
            // The brush fills the control's background outside the text and stays owned by brush_.
            result = reinterpret_cast<LRESULT>(brush_.Get());
            return true;
        }
        case WM_COMMAND:
            if (HIWORD(wParam) == EN_CHANGE)
                Raise(Event::TextChanged);
            else if (HIWORD(wParam) == EN_SETFOCUS)
                Raise(Event::GotFocus);
            else
                return false;
            // Only EN_CHANGE and EN_SETFOCUS are claimed; other notifications go on unhandled.
            result = 0;
            return true;
        }
        return false;
    }

private:
    COLORREF Background() const { return ShownColour(Layout().background, COLOR_WINDOW); }

    jv::GdiObject<HBRUSH> brush_;
};

}  // namespace

std::unique_ptr<Control> MakeEditBox(Form& form, const ControlSpec& layout, HWND parent)
{
    return MakeControl<EditBox>(form, layout, parent);
}

}  // namespace ui
