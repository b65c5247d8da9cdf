// Report list: the system list view in report mode with fixed columns, virtual rows.
#include <windows.h>
#include <commctrl.h>

#include "ui/report_rows.h"

#include "automation/code_page.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/fonts.h"

namespace ui {

namespace {

class ReportList final : public Control {
public:
    using Control::Control;

    bool Create(HWND parent)
    {
        const ControlSpec& layout = Layout();
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                      LVS_NOSORTHEADER | LVS_OWNERDATA | (layout.visible ? WS_VISIBLE : 0) |
                      (layout.border ? WS_BORDER : 0);
        const Rect r = PlacedRect();
        HWND window = CreateWindowExW(0, WC_LISTVIEWW, L"", style, r.x, r.y, r.width, r.height, parent, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        if (!window)
            return false;
        Attach(window);
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(layout.font, Dpi())), FALSE);
        DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_FLATSB;
        SendMessageW(window, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
        SendMessageW(window, LVM_SETTEXTCOLOR, 0, layout.textColour);
        SendMessageW(window, LVM_SETTEXTBKCOLOR, 0, layout.background);
        SendMessageW(window, LVM_SETBKCOLOR, 0, layout.background);
        int index = 0;
        for (const Column& column : layout.columns) {
            std::wstring title = jv::Widen(column.title);
            LVCOLUMNW item{};
            item.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            item.fmt = LVCFMT_LEFT;
            item.cx = ColumnWidth(index);
            item.pszText = title.data();
            item.iSubItem = index;
            SendMessageW(window, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&item));
            ++index;
        }
        return true;
    }

    void ApplyDpi() override
    {
        Control::ApplyDpi();
        SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(Layout().font, Dpi())), FALSE);
        for (int index = 0; index < int(Layout().columns.size()); ++index)
            SendMessageW(window_, LVM_SETCOLUMNWIDTH, index, ColumnWidth(index));
    }

    bool Reflect(UINT message, WPARAM, LPARAM lParam, LRESULT& result) override
    {
        if (message != WM_NOTIFY)
            return false;
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == LVN_GETDISPINFOW) {
            ProvideCell(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
            result = 0;
            return true;
        }
        bool activated = header->code == NM_RETURN ||
                         (header->code == NM_DBLCLK && reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem >= 0);
        if (!activated)
            return false;
        Raise(Event::RowActivated);
        result = 0;
        return true;
    }

    std::vector<std::vector<std::string>> rows;

private:
    // Columns lie side by side from the left edge: their edges are scaled, so they still meet.
    int ColumnWidth(int index) const
    {
        int left = 0;
        for (int i = 0; i < index; ++i)
            left += Layout().columns[size_t(i)].width;
        int right = left + Layout().columns[size_t(index)].width;
        return ScaleEdge(right, Dpi()) - ScaleEdge(left, Dpi());
    }

    void ProvideCell(NMLVDISPINFOW& info)
    {
        LVITEMW& item = info.item;
        if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
            return;
        item.pszText[0] = L'\0';
        if (item.iItem < 0 || size_t(item.iItem) >= rows.size())
            return;
        const auto& cells = rows[size_t(item.iItem)];
        if (item.iSubItem < 0 || size_t(item.iSubItem) >= cells.size())
            return;
        // Converted only when drawn; the list copies the text before asking again.
        cellBuffer_ = jv::Widen(cells[size_t(item.iSubItem)]);
        item.pszText = cellBuffer_.data();
    }

    std::wstring cellBuffer_;
};

ReportList* ReportListOf(HWND list)
{
    return dynamic_cast<ReportList*>(ControlFromWindow(list));
}

}  // namespace

ReportRows::ReportRows(HWND list) : list_(list)
{
    ReportList* control = ReportListOf(list);
    rows_ = control ? &control->rows : nullptr;
}

ReportRows::~ReportRows()
{
    if (!rows_)
        return;
    if (cleared_)
        SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(list_, LVM_SETITEMCOUNT, rows_->size(), LVSICF_NOSCROLL);
    InvalidateRect(list_, nullptr, FALSE);
}

void ReportRows::Clear()
{
    if (rows_)
        rows_->clear();
    cleared_ = true;
}

void ReportRows::Append(std::vector<std::string> cells)
{
    if (rows_)
        rows_->push_back(std::move(cells));
}

int RowCount(HWND list)
{
    ReportList* control = ReportListOf(list);
    return control ? int(control->rows.size()) : 0;
}

std::string CellText(HWND list, int row, int column)
{
    ReportList* control = ReportListOf(list);
    if (!control || row < 0 || size_t(row) >= control->rows.size())
        return {};
    const auto& cells = control->rows[size_t(row)];
    return column >= 0 && size_t(column) < cells.size() ? cells[size_t(column)] : std::string();
}

int FirstSelectedRow(HWND list)
{
    return int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

std::unique_ptr<Control> MakeReportList(Form& form, const ControlSpec& layout, HWND parent)
{
    return MakeControl<ReportList>(form, layout, parent);
}

}  // namespace ui
