// Tree: the system tree view, with an image list cut from one stored picture strip.
#include <windows.h>
#include <commctrl.h>

#include "ui/controls.h"
#include "ui/fonts.h"
#include "ui/image.h"
#include "ui/paint.h"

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
        HWND window = CreateWindowExW(0, WC_TREEVIEWW, L"", style, layout.rect.x, layout.rect.y, layout.rect.width,
                                      layout.rect.height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!window)
            return false;
        Attach(window);
        SendMessageW(window, TVM_SETTEXTCOLOR, 0, layout.textColour);
        SendMessageW(window, TVM_SETBKCOLOR, 0, layout.background);
        if (layout.imageWidth > 0 && layout.imageHeight > 0) {
            images_ = ImageList_Create(layout.imageWidth, layout.imageHeight, ILC_COLOR32, 5, 1);
            Picture strip = Picture::FromResource(layout.image);
            GdiObject<HBITMAP> bitmap(strip.ToBitmap());
            if (bitmap.Get())
                ImageList_Add(images_, bitmap.Get(), nullptr);
            SendMessageW(window, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
        }
        return true;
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
    HIMAGELIST images_ = nullptr;  // owned: the tree does not destroy its image list
};

}  // namespace

std::unique_ptr<Control> MakeTreeView(Form& form, const ControlSpec& layout, HWND parent)
{
    return MakeControl<TreeView>(form, layout, parent);
}

}  // namespace ui
