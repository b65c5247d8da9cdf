// Filling the tutorial list from the selected category, and playing the activated row.
#include "app/tutorial_list.h"

#include <windows.h>

#include <charconv>
#include <iterator>
#include <utility>

#include "app/category_tree.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/player_window.h"
#include "app/shell_services.h"
#include "catalog/catalog_reader.h"
#include "ui/form.h"
#include "ui/report_rows.h"

namespace app {

namespace {

void FillTutorialList(ui::Form& mainWindow, std::string category)
{
    // The name is stored before the section is read, so CurrentCategory always names the category
    // the list was last filled from.
    CurrentCategory = std::move(category);
    ui::ReportRows list(mainWindow.Find(main_controls::kTutorialList));
    list.Clear();
    int number = 0;
    // Rows are numbered from 1 in the order the pieces come, so three pieces give 1, 2 and 3.
    for (const std::string_view piece : EntryPieces(ReadSection(CatalogText, CurrentCategory)))
        AppendTutorialRow(list, ++number, piece);
}

void PlaySelectedTutorial(ui::Form& mainWindow)
{
    HWND list = mainWindow.Find(main_controls::kTutorialList);
    const int row = ui::FirstSelectedRow(list);
    // Column 3 holds the entry's code, and the play address is looked up in CatalogText by that
    // code.
    const std::string code = ui::CellText(list, row, 3);
    const std::string address = ReadPlayAddress(CatalogText, code);
    // Cancel, or closing the box, leaves MainWindow shown and opens no player.
    if (ShowMessage("是否要播放此教程", "信息：", MB_OKCANCEL) != IDOK)
        return;
    // MainWindow makes way only for a player window that exists: hidden with nothing in its place,
    // the program would run on with no window on screen.
    ui::Form* player = OpenPlayerWindow();
    if (!player)
        return;
    // StartPlayback reads this hidden label when the start button is clicked.
    player->SetText(player_controls::kAddressLabel, address);
    // Column 1 holds the tutorial's name.
    player->SetAccessibleName(kPlayingCaption + ui::CellText(list, row, 1));
    ShowWindow(mainWindow.Window(), SW_HIDE);
}

// The number column's text.
std::string_view Digits(int number, char (&digits)[16])
{
    // An int needs at most 11 characters, so the 16-character buffer always holds it; the view
    // points into the caller's buffer and is valid only while that buffer lives.
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    return std::string_view(digits, std::size_t(written.ptr - digits));
}

class PieceRows final : public ui::RowSource {
public:
    PieceRows(std::shared_ptr<const void> owner, std::vector<std::string_view> pieces)
        : owner_(std::move(owner)), pieces_(std::move(pieces))
    { }
    std::size_t Rows() const override { return pieces_.size(); }
    // Cells are read from the piece on each call, so nothing is kept per row.
    std::string_view Cell(std::size_t row, std::size_t column, std::string& scratch) const override
    {
        // A row past the end gives an empty cell.
        if (row >= pieces_.size())
            return {};
        if (column == 0) {
            char digits[16];
            // The number is copied into scratch because the local digits buffer dies on return;
            // row 0 shows "1".
            scratch.assign(Digits(int(row + 1), digits));
            return scratch;
        }
        const TutorialCells cells = ReadTutorialCells(pieces_[row]);
        switch (column) {
        case 1:
            return cells.name;
        case 2:
            return cells.source;
        case 3:
            return cells.code;
        default:
            return {};
        }
    }

private:
    std::shared_ptr<const void> owner_;
    std::vector<std::string_view> pieces_;
};

}  // namespace

void AppendTutorialRow(ui::ReportRows& rows, int number, std::string_view piece)
{
    char digits[16];
    const TutorialCells cells = ReadTutorialCells(piece);
    // The digits buffer outlives the Append call that reads it.
    rows.Append({Digits(number, digits), cells.name, cells.source, cells.code});
}

std::shared_ptr<const ui::RowSource> TutorialRows(std::shared_ptr<const void> owner,
                                                  std::vector<std::string_view> pieces)
{
    return std::make_shared<PieceRows>(std::move(owner), std::move(pieces));
}

void CategorySelectionChanged(ui::Form& mainWindow, const ui::EventArgs& args)
{
    FillTutorialList(mainWindow, CategoryName(args.node));
}

void TutorialRowActivated(ui::Form& mainWindow)
{
    PlaySelectedTutorial(mainWindow);
}

}  // namespace app
