#include "ui/tree_nodes.h"

#include "text/code_page.h"

namespace ui {

TreeNodes::TreeNodes(HWND tree) : tree_(tree)
{ }

// Drawn once at the end: redrawing after every insertion costs most of a large rebuild. The
// default handling of WM_SETREDRAW works by clearing the WS_VISIBLE style and setting it again, so
// turning drawing back on makes a hidden window visible, and a window hidden while drawing is off
// is shown again. Hence only a tree whose own style is visible is suspended (a hidden tree draws
// nothing anyway), and only from the first insertion on: removing the nodes may raise a selection
// change, whose handlers may hide the tree; after that nothing but this object touches it.
void TreeNodes::SuspendDrawing()
{
    if (suspendChecked_)
        return;
    suspendChecked_ = true;
    if (GetWindowLongPtrW(tree_, GWL_STYLE) & WS_VISIBLE) {
        SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
        drawingSuspended_ = true;
    }
}

TreeNodes::~TreeNodes()
{
    if (drawingSuspended_) {
        SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(tree_, nullptr, TRUE);
    }
}

void TreeNodes::Clear()
{
    SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

TreeNodes::Node TreeNodes::Append(Node parent, std::string_view text, int image, std::intptr_t data)
{
    SuspendDrawing();
    std::wstring wide = jv::Widen(text);
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = wide.data();
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.lParam = data;
    return reinterpret_cast<Node>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void TreeNodes::Expand(Node node)
{
    SuspendDrawing();
    if (node)
        SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node));
}

}  // namespace ui
