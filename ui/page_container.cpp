// Page container: numbered pages without a visible tab strip; it paints what lies behind it.
#include <vector>

#include "ui/controls.h"
#include "ui/custom_control.h"
#include "ui/paint.h"

namespace ui {

namespace {

class Pages final : public CustomControl, public PageContainer {
public:
    using CustomControl::CustomControl;

    bool Create(HWND parent)
    {
        return CreateWindowOf(L"JvPages", parent, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT);
    }

    void AddToPage(HWND child, int page, bool visible) override
    {
        members_.push_back({child, page, visible});
        ShowWindow(child, visible && page == current_ ? SW_SHOWNA : SW_HIDE);
    }

    void SelectPage(int page) override
    {
        if (page == current_ || page < 0 || page >= Layout().pageCount)
            return;
        current_ = page;
        // Hide first, so two pages never show at once.
        for (const Member& member : members_)
            if (member.page != page)
                ShowWindow(member.child, SW_HIDE);
        for (const Member& member : members_)
            if (member.page == page && member.visible)
                ShowWindow(member.child, SW_SHOWNA);
    }

    int CurrentPage() const override { return current_; }

private:
    struct Member {
        HWND child;
        int page;
        bool visible;  // as the form made it: a hidden control stays hidden on its page
    };

    void Paint(HDC dc) override
    {
        PaintParentContent(window_, dc);
        PaintChildLabels(window_, dc);
    }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kPaintContentMessage) {
            Paint(reinterpret_cast<HDC>(wParam));
            return 0;
        }
        return CustomControl::Handle(message, wParam, lParam);
    }

    std::vector<Member> members_;
    int current_ = 0;
};

}  // namespace

std::unique_ptr<Control> MakePageContainer(Form& form, const ControlSpec& layout, HWND parent)
{
    return MakeControl<Pages>(form, layout, parent);
}

}  // namespace ui
