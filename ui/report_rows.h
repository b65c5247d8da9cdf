// The rows of a report list. The list is virtual: it keeps the rows' texts (code page 936) itself
// and the system list view asks for the cells it draws, so filling tens of thousands of rows
// costs one message rather than several per cell.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace ui {

// Edits a report list's rows; the list shows the result when the object goes away.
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

    // The rows' texts, kept by the list: all cells' bytes one after another, with where each cell
    // and each row ends. Emptying it frees nothing, and a row costs no allocation of its own.
    struct Store;

private:
    HWND list_;
    Store* rows_;
    bool cleared_ = false;
};

int RowCount(HWND list);
// The cell's text exactly as it was appended; empty outside the rows.
std::string CellText(HWND list, int row, int column);
// The first selected row, or -1.
int FirstSelectedRow(HWND list);

}  // namespace ui
