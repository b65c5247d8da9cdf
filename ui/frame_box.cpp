// Frame box: paints its background and optional outline, holds other controls (clipped to it)
// and moves the window when dragged. With high contrast on it paints in the window colours.
#include <windows.h>
#include <oleacc.h>

#include "ui/contrast.h"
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

    // A pane without a name: its controls are what a screen reader reads.
    AccessibleFacts Accessible() const override { return {.role = ROLE_SYSTEM_PANE, .container = true}; }

private:
    void Paint(HDC dc) override
    {
        RECT client;
        GetClientRect(window_, &client);
        const ControlSpec& layout = Layout();
        FillSolid(dc, client, ShownColour(layout.background, COLOR_WINDOW));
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
                FillSolid(dc, band, ShownColour(layout.outlineColour, COLOR_WINDOWTEXT));
        }
        if (layout.fill) {
            RECT inner{client.left + width, client.top + width, client.right - width, client.bottom - width};
            FillSolid(dc, inner, ShownColour(*layout.fill, COLOR_WINDOW));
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
