// Report list: the system list view in report mode with fixed columns, virtual rows.
#include <windows.h>
#include <commctrl.h>

#include "ui/report_rows.h"

#include <algorithm>
#include <cstdint>
#include <memory>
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

struct ReportRows::Contents {
    Store store;
    std::shared_ptr<const RowSource> source;  // when set, the rows are its, and the store is empty
    Store spare;                              // the store of the rows before, kept for its capacity
    std::size_t columns = 0;

    std::size_t Rows() const { return source ? source->Rows() : store.Rows(); }
    std::string_view Cell(std::size_t row, std::size_t column, std::string& scratch) const
    {
        if (!source)
            return store.Cell(row, column);
        return row < source->Rows() ? source->Cell(row, column, scratch) : std::string_view();
    }
    // The source's rows become appended ones, so that more can follow them.
    void TakeIntoStore()
    {
        const std::shared_ptr<const RowSource> taken = std::move(source);
        source.reset();
        std::string scratch;
        std::vector<std::string> cells(columns);
        for (std::size_t row = 0; row < taken->Rows(); ++row) {
            for (std::size_t column = 0; column < columns; ++column)
                cells[column] = taken->Cell(row, column, scratch);
            for (const std::string& cell : cells) {
                store.text.append(cell);
                store.cellEnds.push_back(static_cast<std::uint32_t>(store.text.size()));
            }
            store.rowEnds.push_back(static_cast<std::uint32_t>(store.cellEnds.size()));
        }
    }
    bool SameRow(const Contents& other, std::size_t row) const
    {
        std::string mine, theirs;
        for (std::size_t column = 0; column < columns; ++column) {
            if (Cell(row, column, mine) != other.Cell(row, column, theirs))
                return false;
        }
        return true;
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
        rows.columns = layout.columns.size();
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

    ReportRows::Contents rows;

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
        const std::string_view cell = rows.Cell(size_t(item.iItem), size_t(item.iSubItem), cellScratch_);
        if (cell.empty())
            return;
        // Converted only when drawn; the list copies the text before asking again.
        cellBuffer_ = jv::Widen(cell);
        item.pszText = cellBuffer_.data();
    }

    std::wstring cellBuffer_;
    std::string cellScratch_;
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
    // One message each for the count, the selection, the focus and the scroll position, so the list
    // view redraws at once only what it must show changed anyway (its scroll bar, a row that loses
    // its selection); the rows it asks to repaint are those it gained or lost. The rows that stayed
    // are compared below, so the ones that read as before are not drawn again.
    const LRESULT oldCount = SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0);
    const LRESULT newCount = LRESULT(rows_->Rows());
    const LRESULT oldTop = cleared_ && oldCount > 0 ? SendMessageW(list_, LVM_GETTOPINDEX, 0, 0) : 0;
    // Rows that were cleared lose the selection and the focus, and the list starts again from the
    // top. Every question here is answered without a walk over the rows (the list view answers
    // "which row is selected" by testing row after row); the focused row it keeps, and names at
    // once (measured under Wine: no longer at 50,000 rows than at 1,000).
    if (cleared_ && oldCount > 0) {
        LVITEMW none{.state = 0, .stateMask = LVIS_SELECTED | LVIS_FOCUSED};
        if (SendMessageW(list_, LVM_GETSELECTEDCOUNT, 0, 0) > 0) {
            LRESULT selected = SendMessageW(list_, LVM_GETSELECTIONMARK, 0, 0);
            if (selected < 0 || !SendMessageW(list_, LVM_GETITEMSTATE, WPARAM(selected), LVIS_SELECTED))
                selected = SendMessageW(list_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED);
            if (selected >= 0)
                SendMessageW(list_, LVM_SETITEMSTATE, WPARAM(selected), LPARAM(&none));
        }
        const LRESULT focused = SendMessageW(list_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED);
        if (focused >= 0)
            SendMessageW(list_, LVM_SETITEMSTATE, WPARAM(focused), LPARAM(&none));
    }
    // The list asks for the cells it draws, so only its row count has to follow.
    if (oldCount != newCount)
        SendMessageW(list_, LVM_SETITEMCOUNT, WPARAM(newCount), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    if (oldTop > 0 && newCount > 0)
        SendMessageW(list_, LVM_ENSUREVISIBLE, 0, FALSE);
    // A list that is not shown (its page is hidden) is drawn whole when it is shown.
    if (GetWindowLongW(list_, GWL_STYLE) & WS_VISIBLE)
        InvalidateChangedRows(oldCount, newCount, oldTop);
    if (before_)
        std::swap(rows_->spare, before_->store);
}

// Repaints the shown rows whose cells changed, and the rows that went, and nothing else: not the
// header, not the frame, not rows that read as before.
void ReportRows::InvalidateChangedRows(LRESULT oldCount, LRESULT newCount, LRESULT oldTop) const
{
    RECT client{};
    GetClientRect(list_, &client);
    RECT header{};
    if (HWND headerWindow = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
        headerWindow && IsWindowVisible(headerWindow)) {
        GetWindowRect(headerWindow, &header);
        MapWindowPoints(nullptr, list_, reinterpret_cast<POINT*>(&header), 2);
    }
    RECT rows = client;
    rows.top = std::max(client.top, header.bottom);
    if (oldTop > 0) {
        // Scrolled back to the top: every shown row is another.
        InvalidateRect(list_, &rows, TRUE);
        return;
    }
    if (!cleared_) {
        // Rows were only added.
        if (newCount > oldCount)
            InvalidateRowsFrom(oldCount, newCount, rows);
        return;
    }
    // From the top: the first and the last shown row that reads otherwise than before.
    const LRESULT shownRows = SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0) + 1;
    const Contents empty{.columns = rows_->columns};
    const Contents& before = before_ ? *before_ : empty;
    LRESULT first = -1, last = -1;
    for (LRESULT row = 0; row < shownRows && row < std::max(oldCount, newCount); ++row) {
        const bool same = row < oldCount && row < newCount && rows_->SameRow(before, std::size_t(row));
        if (same)
            continue;
        if (first < 0)
            first = row;
        last = row;
    }
    if (first < 0)
        return;
    RECT changed = rows;
    RECT item{.left = LVIR_BOUNDS};
    if (first < newCount && SendMessageW(list_, LVM_GETITEMRECT, WPARAM(first), LPARAM(&item)))
        changed.top = std::max(rows.top, item.top);
    else
        changed.top = RowTop(newCount, rows);
    item = RECT{.left = LVIR_BOUNDS};
    if (last < newCount && SendMessageW(list_, LVM_GETITEMRECT, WPARAM(last), LPARAM(&item)))
        changed.bottom = std::min(rows.bottom, item.bottom);
    InvalidateRect(list_, &changed, TRUE);
}

// Where row `row` (at most the count) starts: under the last row, or under the header.
LONG ReportRows::RowTop(LRESULT row, const RECT& rows) const
{
    RECT item{.left = LVIR_BOUNDS};
    if (row > 0 && SendMessageW(list_, LVM_GETITEMRECT, WPARAM(row - 1), LPARAM(&item)))
        return std::max(rows.top, item.bottom);
    return rows.top;
}

void ReportRows::InvalidateRowsFrom(LRESULT from, LRESULT count, const RECT& rows) const
{
    RECT changed = rows;
    changed.top = RowTop(std::min(from, count), rows);
    if (changed.top < changed.bottom)
        InvalidateRect(list_, &changed, TRUE);
}

void ReportRows::Clear()
{
    if (!rows_) {
        cleared_ = true;
        return;
    }
    if (!cleared_) {
        // The rows before move aside, to be compared with the new ones; the spare store (the rows
        // of the fill before) takes their place, so a refill reuses its memory.
        before_ = std::make_unique<Contents>();
        before_->columns = rows_->columns;
        std::swap(before_->store, rows_->store);
        before_->source = std::move(rows_->source);
        std::swap(rows_->store, rows_->spare);
    }
    rows_->store.Clear();
    rows_->source.reset();
    cleared_ = true;
}

void ReportRows::Append(std::initializer_list<std::string_view> cells)
{
    if (!rows_)
        return;
    if (rows_->source)
        rows_->TakeIntoStore();
    rows_->store.Append(cells);
}

void ReportRows::Show(std::shared_ptr<const RowSource> source)
{
    Clear();
    if (rows_ && source)
        rows_->source = std::move(source);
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
    std::string scratch;
    return std::string(control->rows.Cell(size_t(row), size_t(column), scratch));
}

int FirstSelectedRow(HWND list)
{
    // The list view finds the selected row by testing row after row: not when there is none.
    if (SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) <= 0)
        return -1;
    return int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

std::unique_ptr<Control> MakeReportList(Form& form, const ControlSpec& layout, HWND parent)
{
    return MakeControl<ReportList>(form, layout, parent);
}

}  // namespace ui
