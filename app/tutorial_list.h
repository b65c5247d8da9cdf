// The tutorial list of MainWindow's tutorial page.
#pragma once

#include <string_view>
#include <vector>

#include "catalog/catalog_reader.h"

namespace ui {
class Form;
class ReportRows;
}  // namespace ui

namespace app {

// Appends one four-column row.
void AppendTutorialRow(ui::ReportRows& rows, const TutorialRow& row);
// Appends the row for one entry piece with the given number, copying its cells straight from the
// piece.
void AppendTutorialRow(ui::ReportRows& rows, int number, std::string_view piece);
// Empties the list, then shows these rows.
void ShowTutorialRows(ui::Form& mainWindow, std::vector<TutorialRow> rows);

}  // namespace app
