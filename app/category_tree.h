// The category tree of MainWindow's tutorial page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ui {
class Form;
}

namespace app {

// Rebuilds the tree from CatalogText's category index, in document order. Selects nothing.
void RebuildCategoryTree(ui::Form& mainWindow);
// The exact text of the node a selection event carries; empty for none.
std::string CategoryName(std::optional<std::intptr_t> node);

}  // namespace app
