#include "app/category_tree.h"

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "app/globals.h"
#include "catalog/catalog_reader.h"
#include "ui/form.h"
#include "ui/text.h"

namespace app {

namespace {

constexpr char kTreeName[] = "树型框_教程目录";

// The nodes the tree shows; each tree item's lParam is its index here, so a selection reads back
// the node's text byte for byte.
CategoryTree shownTree;

HTREEITEM InsertNode(HWND tree, HTREEITEM parent, int index)
{
    const CategoryNode& node = shownTree.nodes[size_t(index)];
    std::wstring text = ui::Widen(node.text);
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = text.data();
    insert.item.iImage = node.image;
    insert.item.iSelectedImage = node.image;
    insert.item.lParam = index;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

}  // namespace

void RebuildCategoryTree(ui::Form& mainWindow)
{
    HWND tree = mainWindow.Find(kTreeName);
    // Drawn once at the end: redrawing after every insertion costs most of a large rebuild.
    SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    // Removing the items may report a selection change; it must find no stale node.
    shownTree = {};
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    shownTree = ReadCategoryTree(CatalogText);
    std::vector<HTREEITEM> items(shownTree.nodes.size());
    for (const TreeStep& step : shownTree.steps) {
        switch (step.kind) {
        case TreeStepKind::AppendTopLevel:
            items[size_t(step.node)] = InsertNode(tree, TVI_ROOT, step.node);
            break;
        case TreeStepKind::AppendChild:
            items[size_t(step.node)] =
                InsertNode(tree, items[size_t(shownTree.nodes[size_t(step.node)].parent)], step.node);
            break;
        case TreeStepKind::Expand:
            SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(items[size_t(step.node)]));
            break;
        }
    }
    SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(tree, nullptr, TRUE);
}

std::string SelectedCategoryName(ui::Form& mainWindow)
{
    HWND tree = mainWindow.Find(kTreeName);
    auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!selected)
        return {};
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = selected;
    if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return {};
    if (item.lParam < 0 || size_t(item.lParam) >= shownTree.nodes.size())
        return {};
    return shownTree.nodes[size_t(item.lParam)].text;
}

}  // namespace app
