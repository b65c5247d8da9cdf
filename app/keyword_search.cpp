// The search box: every change of its text lists, from every section of the catalog, the entries
// that contain the text; getting the focus empties it, which lists everything.
#include "app/globals.h"
#include "app/main_window_hooks.h"
#include "app/tutorial_list.h"
#include "catalog/text.h"
#include "pattern/batch_text_between.h"
#include "ui/form.h"
#include "ui/report_rows.h"

namespace app {

namespace {

constexpr char kSearchBox[] = "编辑框_搜索";

}  // namespace

void SearchTextChanged(ui::Form& mainWindow)
{
    const std::string keyword = mainWindow.Text(kSearchBox);
    TextArray sections;
    BatchTextBetween(CatalogText, ">", "<", sections);
    ui::ReportRows rows(mainWindow.Find("教程超级列表框"));
    rows.Clear();
    int number = 1;
    for (const std::string& section : sections) {
        const TextArray pieces = SplitText(section, "(");
        // The text before a section's first "(" is never searched.
        for (size_t k = 1; k < pieces.size(); ++k) {
            if (FindText(pieces[k], keyword) == -1)
                continue;
            AppendTutorialRow(rows, number++, pieces[k]);
        }
    }
}

void SearchGotFocus(ui::Form& mainWindow)
{
    mainWindow.SetText(kSearchBox, "");
}

}  // namespace app
