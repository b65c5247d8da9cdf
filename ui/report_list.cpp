// Report list: the system list view in report mode with fixed columns, virtual rows.
#include <windows.h>
#include <commctrl.h>

#include "ui/report_rows.h"

#include <cstdint>
#include <vector>

#include "text/code_page.h"
#include "ui/accessible.h"
#include "ui/contrast.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/fonts.h"

namespace ui {

struct ReportRows::Store {
    std::string text;                     // every cell's bytes, in order
    std::vector<std::uint32_t> cellEnds;  // where each cell ends in text
    std::vector<std::uint32_t> rowEnds;   // where each row's cells end in cellEnds

    std::size_t Rows() const { return rowEnds.size(); }
    void Clear()
    {
        text.clear();
        cellEnds.clear();
        rowEnds.clear();
    }
    void Append(std::initializer_list<std::string_view> cells)
    {
        for (std::string_view cell : cells) {
            text.append(cell);
            cellEnds.push_back(static_cast<std::uint32_t>(text.size()));
        }
        rowEnds.push_back(static_cast<std::uint32_t>(cellEnds.size()));
    }
    // Empty outside the rows and the row's cells.
    std::string_view Cell(std::size_t row, std::size_t column) const
    {
        if (row >= rowEnds.size())
            return {};
        const std::size_t first = row ? rowEnds[row - 1] : 0;
        const std::size_t cell = first + column;
        if (column >= rowEnds[row] - first)
            return {};
        const std::size_t start = cell ? cellEnds[cell - 1] : 0;
        return std::string_view(text).substr(start, cellEnds[cell] - start);
    }
};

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
        SetColours();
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
        NameSystemControl(window, jv::Widen(layout.accessibleName));
        return true;
    }

    void ColoursChanged() override
    {
        // The list and its header keep the system colours they draw grid lines and headers in.
        SendMessageW(window_, WM_SYSCOLORCHANGE, 0, 0);
        SetColours();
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

    ReportRows::Store rows;

private:
    void SetColours()
    {
        const COLORREF background = ShownColour(Layout().background, COLOR_WINDOW);
        SendMessageW(window_, LVM_SETTEXTCOLOR, 0, ShownColour(Layout().textColour, COLOR_WINDOWTEXT));
        SendMessageW(window_, LVM_SETTEXTBKCOLOR, 0, background);
        SendMessageW(window_, LVM_SETBKCOLOR, 0, background);
    }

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
        if (item.iItem < 0 || item.iSubItem < 0)
            return;
        const std::string_view cell = rows.Cell(size_t(item.iItem), size_t(item.iSubItem));
        if (cell.empty())
            return;
        // Converted only when drawn; the list copies the text before asking again.
        cellBuffer_ = jv::Widen(cell);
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
    // While the rows change, the list is marked hidden the way the default WM_SETREDRAW handling
    // does it, so it draws nothing, not even its scroll bar, whose every change it would otherwise
    // draw at once (a few milliseconds each under Wine); the next paint draws it whole, frame
    // included. The list view's own WM_SETREDRAW would draw the frame as soon as drawing resumes.
    // A list that is not shown (its page is hidden) stays as it is.
    const bool shown = (GetWindowLongW(list_, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown)
        DefWindowProcW(list_, WM_SETREDRAW, FALSE, 0);
    // The list asks for the cells it draws, so only its row count has to follow. Rows that were
    // cleared lose the selection and the focus, and the list starts again from the top, as if every
    // row had been deleted (which costs the list view a pass over them all).
    if (cleared_) {
        for (const UINT which : {LVNI_SELECTED, LVNI_FOCUSED}) {
            const LRESULT row = SendMessageW(list_, LVM_GETNEXTITEM, WPARAM(-1), which);
            LVITEMW none{.state = 0, .stateMask = LVIS_SELECTED | LVIS_FOCUSED};
            if (row >= 0)
                SendMessageW(list_, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&none));
        }
    }
    if (SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0) != LRESULT(rows_->Rows()))
        SendMessageW(list_, LVM_SETITEMCOUNT, rows_->Rows(), LVSICF_NOSCROLL);
    if (cleared_ && rows_->Rows() > 0)
        SendMessageW(list_, LVM_ENSUREVISIBLE, 0, FALSE);
    if (shown) {
        DefWindowProcW(list_, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(list_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    } else {
        InvalidateRect(list_, nullptr, FALSE);
    }
}

void ReportRows::Clear()
{
    if (rows_)
        rows_->Clear();
    cleared_ = true;
}

void ReportRows::Append(std::initializer_list<std::string_view> cells)
{
    if (rows_)
        rows_->Append(cells);
}

int RowCount(HWND list)
{
    ReportList* control = ReportListOf(list);
    return control ? int(control->rows.Rows()) : 0;
}

std::string CellText(HWND list, int row, int column)
{
    ReportList* control = ReportListOf(list);
    if (!control || row < 0 || column < 0)
        return {};
    return std::string(control->rows.Cell(size_t(row), size_t(column)));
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
