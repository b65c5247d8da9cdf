// Frame box: paints its background and optional outline, holds other controls (clipped to it)
// and moves the window when dragged.
#include "ui/controls.h"
#include "ui/custom_control.h"
#include "ui/dpi.h"
#include "ui/paint.h"

namespace ui {

namespace {

class FrameBox final : public CustomControl {
public:
    using CustomControl::CustomControl;

    bool Create(HWND parent) { return CreateWindowOf(L"JvFrameBox", parent, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0); }

private:
    void Paint(HDC dc) override
    {
        RECT client;
        GetClientRect(window_, &client);
        const ControlSpec& layout = Layout();
        FillSolid(dc, client, layout.background);
        int width = ScaleLength(layout.outlineWidth, Dpi());
        if (width > 0) {
            // Drawn inside the rectangle, as four bands.
            const RECT bands[] = {
                {client.left, client.top, client.right, client.top + width},
                {client.left, client.bottom - width, client.right, client.bottom},
                {client.left, client.top, client.left + width, client.bottom},
                {client.right - width, client.top, client.right, client.bottom},
            };
            for (const RECT& band : bands)
                FillSolid(dc, band, layout.outlineColour);
        }
        if (layout.fill) {
            RECT inner{client.left + width, client.top + width, client.right - width, client.bottom - width};
            FillSolid(dc, inner, *layout.fill);
        }
        PaintChildLabels(window_, dc);
    }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kPaintContentMessage) {
            Paint(reinterpret_cast<HDC>(wParam));
            return 0;
        }
        if (HandleMover(message, wParam, lParam))
            return 0;
        return CustomControl::Handle(message, wParam, lParam);
    }
};

}  // namespace

std::unique_ptr<Control> MakeFrameBox(Form& form, const ControlSpec& layout, HWND parent)
{
    return MakeControl<FrameBox>(form, layout, parent);
}

}  // namespace ui
