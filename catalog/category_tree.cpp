/*
 * Reads a catalog's category index into a flat node list and the steps that build the tree control
 * from it. A group entry first expands the group before it, then becomes a top-level node. Any
 * other entry becomes a child of the latest group. HasCategoryIndex only checks that the index's
 * close follows its open.
 */
#include "catalog/catalog_reader.h"

#include "text/text.h"

CategoryTree ReadCategoryTree(std::string_view catalog)
{
    CategoryTree tree;
    const std::string_view index = TextBetweenView(catalog, kIndexOpen, kIndexClose);
    const TextArray entries = SplitText(index, kIndexSeparator);
    // New categories go under the group added last, or, before any group, under whatever node
    // the tree holds first.
    int lastGroup = -1;
    // Example with entries a, b, a group g, then c: a is top-level (the tree is empty); b goes
    // under a, node 0; g expands a and becomes node 2; c goes under node 2.
    const auto currentGroup = [&] { return lastGroup >= 0 ? lastGroup : (tree.nodes.empty() ? -1 : 0); };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        if (!entry.empty() && entry[0] == kGroupMark) {
            if (const int group = currentGroup(); group >= 0) {
                tree.nodes[static_cast<std::size_t>(group)].expanded = true;
                tree.steps.push_back({TreeStepKind::Expand, group});
            }
            if (i + 1 == entries.size())
                break;  // the closing group entry only expands the group before it
            constexpr std::string_view kMark(&kGroupMark, 1);
            tree.nodes.push_back({TextBetween(entry, kMark, kMark), -1, kGroupImage, false});
            lastGroup = static_cast<int>(tree.nodes.size()) - 1;
            tree.steps.push_back({TreeStepKind::AppendTopLevel, lastGroup});
        } else {
            const int parent = currentGroup();
            tree.nodes.push_back({entry, parent, kCategoryImage, false});
            const int node = static_cast<int>(tree.nodes.size()) - 1;
            tree.steps.push_back({parent >= 0 ? TreeStepKind::AppendChild : TreeStepKind::AppendTopLevel, node});
        }
    }
    return tree;
}

bool HasCategoryIndex(std::string_view catalog)
{
    const int open = FindText(catalog, kIndexOpen);
    // Subtracting 1 turns FindText's position into an offset, so the close is sought only after
    // the whole opening marker.
    return open != -1 && FindText(catalog.substr(std::size_t(open - 1) + kIndexOpen.size()), kIndexClose) != -1;
}
