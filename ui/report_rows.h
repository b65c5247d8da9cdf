// The rows of a report list. The list is virtual: it keeps the rows' texts (code page 936) itself,
// or a source that makes them, and the system list view asks for the cells it draws, so filling
// tens of thousands of rows costs one message rather than several per cell.
#pragma once

#include <windows.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

// Rows that exist only as a count until the list draws or reads one: a cell's text is made when it
// is asked for. The list keeps its source (and whatever the source keeps) until its next change.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual std::size_t Rows() const = 0;
    // The text of one cell of a row below Rows(); empty beyond the row's cells. A text the source
    // makes goes into `scratch`, which the answer may point into.
    virtual std::string_view Cell(std::size_t row, std::size_t column, std::string& scratch) const = 0;
};

// Edits a report list's rows; the list shows the result when the object goes away, repainting
// only the shown rows whose texts changed.
class ReportRows {
public:
    explicit ReportRows(HWND list);
    ~ReportRows();
    ReportRows(const ReportRows&) = delete;
    ReportRows& operator=(const ReportRows&) = delete;

    // Removes every row (and with them the selection).
    void Clear();
    // Adds a row at the end, copying the cells; missing cells are empty.
    void Append(std::initializer_list<std::string_view> cells);
    // Removes every row and shows the rows of `source` in their place.
    void Show(std::shared_ptr<const RowSource> source);

    // The rows' texts, kept by the list: all cells' bytes one after another, with where each cell
    // and each row ends. Emptying it frees nothing, and a row costs no allocation of its own.
    struct Store;
    // What a list shows: appended rows, or a source's.
    struct Contents;

private:
    void InvalidateChangedRows(LRESULT oldCount, LRESULT newCount, LRESULT oldTop) const;
    void InvalidateRowsFrom(LRESULT from, LRESULT count, const RECT& rows) const;
    LONG RowTop(LRESULT row, const RECT& rows) const;

    HWND list_;
    Contents* rows_;
    // The rows as they were before Clear, kept to tell which shown rows changed.
    std::unique_ptr<Contents> before_;
    bool cleared_ = false;
};

int RowCount(HWND list);
// The cell's text exactly as it was appended or as the source makes it; empty outside the rows.
std::string CellText(HWND list, int row, int column);
// The first selected row, or -1.
int FirstSelectedRow(HWND list);

}  // namespace ui
