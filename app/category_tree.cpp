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
    // One pass in document order, each node appended after its siblings. A node the index expands
    // is added expanded when children follow it (it never gets children after its expand step), so
    // the tree has nothing to notify; one that never has children is expanded as the index says.
    const std::size_t count = shownTree.nodes.size();
    std::vector<bool> hasChildren(count);
    for (const CategoryNode& node : shownTree.nodes) {
        if (node.parent >= 0)
            hasChildren[std::size_t(node.parent)] = true;
    }
    std::vector<ui::TreeNodes::Node> shown(count);
    for (std::size_t i = 0; i < count; ++i) {
        const CategoryNode& node = shownTree.nodes[i];
        shown[i] = tree.Append(node.parent < 0 ? nullptr : shown[std::size_t(node.parent)], node.text, node.image,
                               std::intptr_t(i), node.expanded && hasChildren[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (shownTree.nodes[i].expanded && !hasChildren[i])
            tree.Expand(shown[i]);
    }
}

std::string CategoryName(std::optional<std::intptr_t> node)
{
    if (!node || *node < 0 || std::size_t(*node) >= shownTree.nodes.size())
        return {};
    return shownTree.nodes[std::size_t(*node)].text;
}

}  // namespace app
