#include "app/category_tree.h"

#include <vector>

#include "app/globals.h"
#include "app/main_window.h"
#include "catalog/catalog_reader.h"
#include "ui/form.h"
#include "ui/tree_nodes.h"

namespace app {

namespace {

// The nodes the tree shows; each tree node's data is its index here, so a selection reads back
// the node's text byte for byte.
CategoryTree shownTree;

}  // namespace

void RebuildCategoryTree(ui::Form& mainWindow)
{
    ui::TreeNodes tree(mainWindow.Find(main_controls::kCategoryTree));
    // Removing the nodes may report a selection change; it must find no stale node.
    shownTree = {};
    tree.Clear();
    shownTree = ReadCategoryTree(CatalogText);
    std::vector<ui::TreeNodes::Node> shown(shownTree.nodes.size());
    for (const TreeStep& step : shownTree.steps) {
        const CategoryNode& node = shownTree.nodes[size_t(step.node)];
        if (step.kind == TreeStepKind::Expand)
            tree.Expand(shown[size_t(step.node)]);
        else
            shown[size_t(step.node)] =
                tree.Append(node.parent < 0 ? nullptr : shown[size_t(node.parent)], node.text, node.image, step.node);
    }
}

std::string CategoryName(std::optional<std::intptr_t> node)
{
    if (!node || *node < 0 || std::size_t(*node) >= shownTree.nodes.size())
        return {};
    return shownTree.nodes[std::size_t(*node)].text;
}

}  // namespace app
