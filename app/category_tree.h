// The category tree of MainWindow's tutorial page.
#pragma once

#include <string>

namespace ui {
class Form;
}

namespace app {

// Rebuilds the tree from CatalogText's category index, in document order. Selects nothing.
void RebuildCategoryTree(ui::Form& mainWindow);
// The exact text of the selected node; empty when no node is selected.
std::string SelectedCategoryName(ui::Form& mainWindow);

}  // namespace app
