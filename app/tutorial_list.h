// The tutorial list of MainWindow's tutorial page.
#pragma once

#include <string_view>

namespace ui {
class ReportRows;
}  // namespace ui

namespace app {

// Appends the four-column row for one entry piece with the given number, copying its cells
// straight from the piece: the one way rows reach the list, from the tree and from the search.
void AppendTutorialRow(ui::ReportRows& rows, int number, std::string_view piece);

}  // namespace app
