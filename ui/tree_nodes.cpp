#include "ui/tree_nodes.h"

#include "text/code_page.h"

namespace ui {

TreeNodes::TreeNodes(HWND tree)
    : tree_(tree), procedure_(reinterpret_cast<WNDPROC>(GetClassLongPtrW(tree, GCLP_WNDPROC)))
{ }

LRESULT TreeNodes::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return procedure_ ? CallWindowProcW(procedure_, tree_, message, wParam, lParam)
                      : SendMessageW(tree_, message, wParam, lParam);
}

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

// Through the subclasses: one message, and the selection it takes away may be reported.
void TreeNodes::Clear()
{
    SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

TreeNodes::Node TreeNodes::Append(Node parent, std::string_view text, int image, std::intptr_t data, bool expanded)
{
    SuspendDrawing();
    std::wstring wide = jv::Widen(text);
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    insert.item.state = expanded ? TVIS_EXPANDED : 0;
    insert.item.stateMask = TVIS_EXPANDED;
    insert.item.pszText = wide.data();
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.lParam = data;
    return reinterpret_cast<Node>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void TreeNodes::Expand(Node node)
{
    SuspendDrawing();
    if (node)
        Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node));
}

}  // namespace ui
