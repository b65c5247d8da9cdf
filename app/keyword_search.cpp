// The search box: every change of its text lists, from every section of the catalog, the entries
// that contain the text; getting the focus empties it, which lists everything.
#include "app/globals.h"
#include "app/main_window.h"
#include "app/main_window_handlers.h"
#include "app/tutorial_list.h"
#include "catalog/catalog_reader.h"
#include "pattern/batch_text_between.h"
#include "ui/form.h"
#include "ui/report_rows.h"

namespace app {

void SearchTextChanged(ui::Form& mainWindow)
{
    const std::string keyword = mainWindow.Text(main_controls::kSearchBox);
    TextArray sections;
    BatchTextBetween(CatalogText, ">", "<", sections);
    // Rows go from the sections straight into the list; a keystroke may list every entry.
    ui::ReportRows list(mainWindow.Find(main_controls::kTutorialList));
    list.Clear();
    int number = 0;
    for (const std::string_view piece : SearchEntryPieces(sections, keyword))
        AppendTutorialRow(list, ++number, piece);
}

void SearchGotFocus(ui::Form& mainWindow)
{
    mainWindow.SetText(main_controls::kSearchBox, "");
}

}  // namespace app
