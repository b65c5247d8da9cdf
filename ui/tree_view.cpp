// Tree: the system tree view, with an image list cut from one stored picture strip. Its font
// and item height are the system's own; the images and, away from the system DPI, the font
// follow the window's DPI.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "text/code_page.h"
#include "ui/accessible.h"
#include "ui/contrast.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/fonts.h"
#include "ui/image.h"
#include "ui/paint.h"
#include "win/gdi.h"

namespace ui {

namespace {

class TreeView final : public Control {
public:
    using Control::Control;

    ~TreeView() override
    {
        if (images_)
            ImageList_Destroy(images_);
    }

    bool Create(HWND parent)
    {
        const ControlSpec& layout = Layout();
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                      (layout.visible ? WS_VISIBLE : 0) | (layout.border ? WS_BORDER : 0);
        const Rect r = PlacedRect();
        HWND window = CreateWindowExW(0, WC_TREEVIEWW, L"", style, r.x, r.y, r.width, r.height, parent, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        if (!window)
            return false;
        Attach(window);
        SetColours();
        NameSystemControl(window, jv::Widen(layout.accessibleName));
        if (HFONT font = SystemControlFont(Dpi()))
            SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        MakeImages();
        return true;
    }

    void ApplyDpi() override
    {
        Control::ApplyDpi();
        // nullptr gives the tree its own default font back.
        SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(SystemControlFont(Dpi())), FALSE);
        MakeImages();
    }

    void ColoursChanged() override
    {
        // The tree keeps the system colours it draws its lines and buttons in.
        SendMessageW(window_, WM_SYSCOLORCHANGE, 0, 0);
        SetColours();
    }

    bool Reflect(UINT message, WPARAM, LPARAM lParam, LRESULT& result) override
    {
        if (message != WM_NOTIFY)
            return false;
        UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
        if (code == TVN_SELCHANGEDW || code == TVN_SELCHANGEDA) {
            // Both forms carry the new item at the same place; only its text pointer differs.
            const TVITEMW& selected = reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew;
            EventArgs args;
            if (selected.hItem)
                args.node = selected.lParam;
            Raise(Event::SelectionChanged, args);
            result = 0;
            return true;
        }
        return false;
    }

private:
    void SetColours()
    {
        SendMessageW(window_, TVM_SETTEXTCOLOR, 0, ShownColour(Layout().textColour, COLOR_WINDOWTEXT));
        SendMessageW(window_, TVM_SETBKCOLOR, 0, ShownColour(Layout().background, COLOR_WINDOW));
    }

    // The image strip cut into cells of the image size at the window's DPI.
    void MakeImages()
    {
        const ControlSpec& layout = Layout();
        if (layout.imageWidth <= 0 || layout.imageHeight <= 0)
            return;
        int width = ScaleLength(layout.imageWidth, Dpi()), height = ScaleLength(layout.imageHeight, Dpi());
        SIZE strip = Picture::BaseSize(layout.image);
        int cells = std::max(1, int(strip.cx / layout.imageWidth));
        HIMAGELIST images = ImageList_Create(width, height, ILC_COLOR32, cells, 1);
        Picture picture = Picture::FromResource(layout.image, Dpi(), width * cells, height);
        jv::GdiObject<HBITMAP> bitmap(picture.ToBitmap());
        if (images && bitmap.Get())
            ImageList_Add(images, bitmap.Get(), nullptr);
        SendMessageW(window_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
        if (images_)
            ImageList_Destroy(images_);
        images_ = images;
        // The tree's own row height, rounded down to an even number, can be a pixel short of a
        // scaled image's odd height: such rows grow to the next even height.
        SendMessageW(window_, TVM_SETITEMHEIGHT, WPARAM(-1), 0);
        if (SendMessageW(window_, TVM_GETITEMHEIGHT, 0, 0) < height)
            SendMessageW(window_, TVM_SETITEMHEIGHT, WPARAM((height + 1) & ~1), 0);
    }

    HIMAGELIST images_ = nullptr;  // owned: the tree does not destroy its image list
};

}  // namespace

std::unique_ptr<Control> MakeTreeView(Form& form, const ControlSpec& layout, HWND parent)
{
    return MakeControl<TreeView>(form, layout, parent);
}

}  // namespace ui
