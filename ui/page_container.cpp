// Page container: numbered pages without a visible tab strip; it paints what lies behind it.
#include <windows.h>
#include <oleacc.h>

#include <vector>

#include "ui/accessible.h"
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
        // Hide first, so two pages never show at once. A screen reader hears of each control that
        // goes or comes (Wine raises no such events itself).
        for (const Member& member : members_) {
            if (member.page != page && ShowWindow(member.child, SW_HIDE))
                NotifyWinEvent(EVENT_OBJECT_HIDE, member.child, OBJID_WINDOW, CHILDID_SELF);
        }
        for (const Member& member : members_) {
            if (member.page == page && member.visible && !ShowWindow(member.child, SW_SHOWNA))
                NotifyWinEvent(EVENT_OBJECT_SHOW, member.child, OBJID_WINDOW, CHILDID_SELF);
        }
    }

    int CurrentPage() const override { return current_; }

    AccessibleFacts Accessible() const override { return {.role = ROLE_SYSTEM_PANE, .container = true}; }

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
