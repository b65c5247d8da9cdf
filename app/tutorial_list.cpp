// Filling the tutorial list from the selected category, and playing the activated row.
#include "app/tutorial_list.h"

#include <windows.h>

#include "app/category_tree.h"
#include "app/globals.h"
#include "app/main_window_hooks.h"
#include "app/player_window.h"
#include "app/shell_services.h"
#include "catalog/catalog_reader.h"
#include "catalog/text.h"
#include "ui/form.h"
#include "ui/report_rows.h"

namespace app {

namespace {

constexpr char kListName[] = "教程超级列表框";

void AppendRow(ui::ReportRows& rows, TutorialRow row)
{
    rows.Append({std::move(row.number), std::move(row.name), std::move(row.source), std::move(row.code)});
}

void FillTutorialList(ui::Form& mainWindow)
{
    ui::ReportRows rows(mainWindow.Find(kListName));
    rows.Clear();
    CurrentCategory = SelectedCategoryName(mainWindow);
    for (TutorialRow& row : ReadTutorialRows(CatalogText, CurrentCategory))
        AppendRow(rows, std::move(row));
}

void PlaySelectedTutorial(ui::Form& mainWindow)
{
    HWND list = mainWindow.Find(kListName);
    const std::string code = ui::CellText(list, ui::FirstSelectedRow(list), 3);
    const std::string address = ReadPlayAddress(CatalogText, code);
    if (ShowMessage("是否要播放此教程", "信息：", MB_OKCANCEL) != IDOK)
        return;
    ui::Form* player = OpenPlayerWindow();
    if (player)
        player->SetText("播放地址", address);
    if (HWND window = mainWindow.Window())
        ShowWindow(window, SW_HIDE);
}

}  // namespace

void AppendTutorialRow(ui::ReportRows& rows, int number, std::string_view piece)
{
    AppendRow(rows, BuildTutorialRow(number, piece));
}

void CategorySelectionChanged(ui::Form& mainWindow)
{
    FillTutorialList(mainWindow);
}

void TutorialRowActivated(ui::Form& mainWindow)
{
    PlaySelectedTutorial(mainWindow);
}

}  // namespace app
