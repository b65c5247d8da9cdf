// The nodes of a tree control, appended in order; each node carries one integer of the caller's,
// which the tree's SelectionChanged event hands back (EventArgs::node).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string_view>

namespace ui {

// Edits a tree's nodes. A visible tree draws the result once, when the object goes away; a
// hidden one is never shown by it, whatever the tree control does with WM_SETREDRAW. Nodes are
// added and expanded through the tree control's own window procedure, past any subclass of the
// tree (none has business with them): under Wine each message through a subclass costs look-ups at
// the server, and those were most of the time a large tree took to fill.
class TreeNodes {
public:
    using Node = HTREEITEM;

    explicit TreeNodes(HWND tree);
    ~TreeNodes();
    TreeNodes(const TreeNodes&) = delete;
    TreeNodes& operator=(const TreeNodes&) = delete;

    // Removes every node (and with them the selection).
    void Clear();
    // Adds a node after parent's last child (after the last top-level node for a null parent),
    // showing image both selected and not; an expanded node shows the children added under it
    // afterwards. Null when the tree refused it.
    Node Append(Node parent, std::string_view text, int image, std::intptr_t data, bool expanded = false);
    // Expands a node as the user would (the tree notifies its parent); one without children keeps
    // the state for when it has some.
    void Expand(Node node);

private:
    void SuspendDrawing();
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;

    HWND tree_;
    WNDPROC procedure_;  // the tree control's own
    bool suspendChecked_ = false;
    bool drawingSuspended_ = false;
};

}  // namespace ui
