// Frame box: paints its background and optional outline, holds other controls (clipped to it)
// and moves the window when dragged.
#include "ui/controls.h"
#include "ui/custom_control.h"
#include "ui/drag.h"
#include "ui/paint.h"

namespace ui {

namespace {

class FrameBox final : public CustomControl {
public:
    using CustomControl::CustomControl;

    bool Create(HWND parent)
    {
        return CreateWindowOf(L"JvFrameBox", parent, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0);
    }

private:
    void PaintContent(HDC dc)
    {
        RECT client;
        GetClientRect(window_, &client);
        const ControlSpec& spec = Spec();
        FillSolid(dc, client, spec.background);
        int width = spec.outlineWidth;
        if (width > 0) {
            // Drawn inside the rectangle, as four bands.
            const RECT bands[] = {
                {client.left, client.top, client.right, client.top + width},
                {client.left, client.bottom - width, client.right, client.bottom},
                {client.left, client.top, client.left + width, client.bottom},
                {client.right - width, client.top, client.right, client.bottom},
            };
            for (const RECT& band : bands)
                FillSolid(dc, band, spec.outlineColour);
        }
        if (spec.fill) {
            RECT inner{client.left + width, client.top + width, client.right - width, client.bottom - width};
            FillSolid(dc, inner, *spec.fill);
        }
        PaintChildLabels(window_, dc);
    }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kPaintContentMessage) {
            PaintContent(reinterpret_cast<HDC>(wParam));
            return 0;
        }
        switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window_, &paint);
            PaintContent(dc);
            EndPaint(window_, &paint);
            return 0;
        }
        case WM_LBUTTONDOWN:
            Raise(Event::MouseDown);
            HandleDragMessage(window_, message, wParam, lParam);
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (HandleDragMessage(window_, message, wParam, lParam))
                return 0;
            break;
        }
        return CustomControl::Handle(message, wParam, lParam);
    }
};

}  // namespace

std::unique_ptr<Control> MakeFrameBox(Form& form, const ControlSpec& spec, HWND parent)
{
    auto control = std::make_unique<FrameBox>(form, spec);
    return control->Create(parent) ? std::move(control) : nullptr;
}

}  // namespace ui
