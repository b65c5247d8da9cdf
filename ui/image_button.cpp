// Image button: a flat owner-drawn push button without border, showing a picture or a caption in
// one of six colours (normal, hover, focused), with a hand cursor and an optional tool tip (added
// by the form). Enter and Space click it as the mouse does; its focus rectangle shows only once
// the keyboard is used in the window. With high contrast on it takes the system's button colours,
// and a picture that carries its caption gives way to the caption as text.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include "text/code_page.h"
#include "ui/contrast.h"
#include "ui/controls.h"
#include "ui/cursors.h"
#include "ui/fonts.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/keyboard.h"
#include "ui/paint.h"
#include "ui/window_text.h"
#include "win/gdi.h"
#include "win/guard.h"
#include "win/messages.h"

namespace ui {

namespace {

class ImageButton final : public Control {
public:
    using Control::Control;

    ~ImageButton() override
    {
        if (window_)
            RemoveWindowSubclass(window_, &ImageButton::Subclass, 0);
    }

    bool Create(HWND parent)
    {
        const ControlSpec& layout = Layout();
        picture_ = SharedPicture(layout.image, Dpi());
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | BS_OWNERDRAW | (layout.visible ? WS_VISIBLE : 0);
        const Rect r = PlacedRect();
        HWND window = CreateWindowExW(0, L"BUTTON", jv::Widen(layout.text).c_str(), style, r.x, r.y, r.width, r.height,
                                      parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!window)
            return false;
        Attach(window);
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(layout.font, Dpi())), FALSE);
        SetWindowSubclass(window, &ImageButton::Subclass, 0, reinterpret_cast<DWORD_PTR>(this));
        return true;
    }

    bool Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        if (message == WM_DRAWITEM) {
            Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            result = TRUE;
            return true;
        }
        if (message == WM_COMMAND) {
            // A quick second press arrives as a double-click notification: it is a click too.
            WORD code = HIWORD(wParam);
            if (code == BN_CLICKED || code == BN_DOUBLECLICKED) {
                Raise(Event::Clicked);
                result = 0;
                return true;
            }
        }
        return false;
    }

    void TextChanged() override { InvalidateRect(window_, nullptr, FALSE); }

    AccessibleFacts Accessible() const override
    {
        AccessibleFacts facts{.role = ROLE_SYSTEM_PUSHBUTTON,
                              .name = Name(),
                              .states = hover_ ? STATE_SYSTEM_HOTTRACKED : 0,
                              .focusable = true,
                              .defaultAction = kPressAction};
        return facts;
    }

    void ApplyDpi() override
    {
        Control::ApplyDpi();
        picture_ = SharedPicture(Layout().image, Dpi());
        SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(Layout().font, Dpi())), FALSE);
    }

private:
    // The name a screen reader reads: the table's, else the tool tip (the captions "?", "—" and "×"
    // are symbols, their tool tips say what they do), else the caption.
    std::wstring Name() const
    {
        const ControlSpec& layout = Layout();
        if (!layout.accessibleName.empty())
            return jv::Widen(layout.accessibleName);
        if (!layout.toolTip.empty())
            return jv::Widen(layout.toolTip);
        return WindowText(window_);
    }

    void Draw(const DRAWITEMSTRUCT& item)
    {
        const ControlSpec& layout = Layout();
        const bool contrast = HighContrast();
        COLORREF text, background;
        if (contrast) {
            text = SystemColour(hover_ ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
            background = SystemColour(hover_ ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
        } else if (layout.systemColours) {
            text = SystemColour(COLOR_BTNTEXT);
            background = SystemColour(hover_ ? COLOR_3DLIGHT : COLOR_BTNFACE);
        } else if (hover_) {
            text = layout.colours.hoverText;
            background = layout.colours.hoverBackground;
        } else if (item.itemState & ODS_FOCUS) {
            text = layout.colours.focusText;
            background = layout.colours.focusBackground;
        } else {
            text = layout.colours.text;
            background = layout.colours.background;
        }
        FillSolid(item.hDC, item.rcItem, background);
        if (!picture_->Empty() && !(contrast && layout.captionInPicture))
            picture_->DrawCentred(item.hDC, item.rcItem);
        else
            DrawCaption(item, picture_->Empty() ? WindowText(window_) : Name(), text);
        if ((item.itemState & ODS_FOCUS) && Owner().FocusCuesShown())
            DrawFocusCue(item.hDC, item.rcItem, Dpi());
    }

    void DrawCaption(const DRAWITEMSTRUCT& item, const std::wstring& caption, COLORREF text)
    {
        // The font the button was given (WM_SETFONT), which WM_GETFONT reports.
        jv::SelectGuard font(item.hDC, reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0)));
        SetBkMode(item.hDC, TRANSPARENT);
        SetTextColor(item.hDC, text);
        RECT rect = item.rcItem;
        DrawTextW(item.hDC, caption.c_str(), int(caption.size()), &rect,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }

    // A click that did not come from the mouse: the keyboard or a screen reader.
    LRESULT Click()
    {
        return jv::Guarded([this] {
            Raise(Event::Clicked);
            return LRESULT(0);
        });
    }

    static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
    {
        auto* self = reinterpret_cast<ImageButton*>(data);
        if (message == kDefaultActionMessage)
            return self->Click();
        switch (message) {
        case WM_SETCURSOR:
            SetCursor(HandCursor());
            return TRUE;
        case WM_MOUSEMOVE:
            if (!self->hover_) {
                self->hover_ = true;
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
                TrackMouseEvent(&track);
                InvalidateRect(window, nullptr, FALSE);
                NotifyClientEvent(EVENT_OBJECT_STATECHANGE, window);
            }
            break;
        case WM_MOUSELEAVE:
            self->hover_ = false;
            InvalidateRect(window, nullptr, FALSE);
            NotifyClientEvent(EVENT_OBJECT_STATECHANGE, window);
            break;
        case WM_KEYDOWN:
            // Enter clicks, once per press; Space is the button's own (it clicks on release).
            if (wParam == VK_RETURN) {
                return jv::IsAutoRepeat(lParam) ? 0 : self->Click();
            }
            break;
        case WM_GETOBJECT:
            if (LRESULT answer = AnswerControlObject(window, wParam, lParam))
                return answer;
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(window, &ImageButton::Subclass, 0);
            self->window_ = nullptr;
            break;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }

    std::shared_ptr<const Picture> picture_;
    bool hover_ = false;
};

}  // namespace

std::unique_ptr<Control> MakeImageButton(Form& form, const ControlSpec& layout, HWND parent)
{
    return MakeControl<ImageButton>(form, layout, parent);
}

}  // namespace ui
