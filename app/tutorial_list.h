// The tutorial list of MainWindow's tutorial page.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace ui {
class Form;
class ReportRows;
class RowSource;
struct EventArgs;
}  // namespace ui

namespace app {

// The tree's selection changed: the list shows the selected category's entries.
void CategorySelectionChanged(ui::Form& mainWindow, const ui::EventArgs& args);
// A row was activated (double-click or Enter): asks, then plays its tutorial.
void TutorialRowActivated(ui::Form& mainWindow);

// Appends the four-column row for one entry piece with the given number, copying its cells
// straight from the piece: the one way rows reach the list, from the tree and from the search.
void AppendTutorialRow(ui::ReportRows& rows, int number, std::string_view piece);

// The rows AppendTutorialRow would append for these entry pieces, numbered from 1, made only when
// the list draws or reads one. `owner` keeps the text the pieces point into, for as long as the
// list shows them.
std::shared_ptr<const ui::RowSource> TutorialRows(std::shared_ptr<const void> owner,
                                                  std::vector<std::string_view> pieces);

}  // namespace app
