// Picture box: one stored picture, centred; pressing on it drags the window.
#include <windows.h>
#include <oleacc.h>

#include "text/code_page.h"
#include "ui/controls.h"
#include "ui/custom_control.h"
#include "ui/image.h"
#include "ui/paint.h"

namespace ui {

namespace {

class PictureBox final : public CustomControl {
public:
    using CustomControl::CustomControl;

    bool Create(HWND parent)
    {
        picture_ = SharedPicture(Layout().image, Dpi());
        return CreateWindowOf(L"JvPicture", parent, WS_CLIPSIBLINGS, 0);
    }

    void ApplyDpi() override
    {
        picture_ = SharedPicture(Layout().image, Dpi());
        CustomControl::ApplyDpi();
    }

    // A picture that means something (the logo) is a named graphic; one that only decorates (the
    // icon beside a field's label) is left out.
    AccessibleFacts Accessible() const override
    {
        const std::string& name = Layout().accessibleName;
        return {.role = ROLE_SYSTEM_GRAPHIC,
                .name = jv::Widen(name),
                .states = STATE_SYSTEM_READONLY,
                .listed = !name.empty()};
    }

private:
    void Paint(HDC dc) override
    {
        PaintParentContent(window_, dc);
        RECT client;
        GetClientRect(window_, &client);
        picture_->DrawCentred(dc, client);
    }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (HandleMover(message, wParam, lParam))
            return 0;
        return CustomControl::Handle(message, wParam, lParam);
    }

    std::shared_ptr<const Picture> picture_;
};

}  // namespace

std::unique_ptr<Control> MakePictureBox(Form& form, const ControlSpec& layout, HWND parent)
{
    return MakeControl<PictureBox>(form, layout, parent);
}

}  // namespace ui
