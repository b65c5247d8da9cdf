// The tutorial list of MainWindow's tutorial page.
#pragma once

#include <string_view>

namespace ui {
class ReportRows;
}

namespace app {

// Appends the four-column row for one entry piece (the text after one "(" of a section).
void AppendTutorialRow(ui::ReportRows& rows, int number, std::string_view piece);

}  // namespace app
