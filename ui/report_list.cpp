// Report list: the system list view in report mode with fixed columns.
#include <windows.h>
#include <commctrl.h>

#include "ui/controls.h"
#include "ui/fonts.h"
#include "ui/text.h"

namespace ui {

namespace {

class ReportList final : public Control {
public:
    using Control::Control;

    bool Create(HWND parent)
    {
        const ControlSpec& spec = Spec();
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                      LVS_NOSORTHEADER | (spec.visible ? WS_VISIBLE : 0) | (spec.border ? WS_BORDER : 0);
        HWND window = CreateWindowExW(0, WC_LISTVIEWW, L"", style, spec.rect.x, spec.rect.y, spec.rect.width,
                                      spec.rect.height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!window)
            return false;
        Attach(window);
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(spec.font)), FALSE);
        DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_FLATSB;
        SendMessageW(window, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
        SendMessageW(window, LVM_SETTEXTCOLOR, 0, spec.textColour);
        SendMessageW(window, LVM_SETTEXTBKCOLOR, 0, spec.background);
        SendMessageW(window, LVM_SETBKCOLOR, 0, spec.background);
        int index = 0;
        for (const Column& column : spec.columns) {
            std::wstring title = Widen(column.title);
            LVCOLUMNW item{};
            item.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            item.fmt = LVCFMT_LEFT;
            item.cx = column.width;
            item.pszText = title.data();
            item.iSubItem = index;
            SendMessageW(window, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&item));
            ++index;
        }
        return true;
    }

    bool Reflect(UINT message, WPARAM, LPARAM lParam, LRESULT& result) override
    {
        if (message != WM_NOTIFY)
            return false;
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        bool activated = header->code == NM_RETURN ||
                         (header->code == NM_DBLCLK && reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem >= 0);
        if (!activated)
            return false;
        Raise(Event::RowActivated);
        result = 0;
        return true;
    }
};

}  // namespace

std::unique_ptr<Control> MakeReportList(Form& form, const ControlSpec& spec, HWND parent)
{
    auto control = std::make_unique<ReportList>(form, spec);
    return control->Create(parent) ? std::move(control) : nullptr;
}

}  // namespace ui
