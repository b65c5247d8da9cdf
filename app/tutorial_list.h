// The tutorial list of MainWindow's tutorial page.
#pragma once

#include <vector>

#include "catalog/catalog_reader.h"

namespace ui {
class Form;
class ReportRows;
}  // namespace ui

namespace app {

// Appends one four-column row.
void AppendTutorialRow(ui::ReportRows& rows, TutorialRow row);
// Empties the list, then shows these rows.
void ShowTutorialRows(ui::Form& mainWindow, std::vector<TutorialRow> rows);

}  // namespace app
