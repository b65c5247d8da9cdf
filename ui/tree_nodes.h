// The nodes of a tree control, appended in order; each node carries one integer of the caller's,
// which the tree's SelectionChanged event hands back (EventArgs::node).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string_view>

namespace ui {

// Edits a tree's nodes. A visible tree draws the result once, when the object goes away; a
// hidden one is never shown by it, whatever the tree control does with WM_SETREDRAW.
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
    // showing image both selected and not. Null when the tree refused it.
    Node Append(Node parent, std::string_view text, int image, std::intptr_t data);
    void Expand(Node node);

private:
    void SuspendDrawing();

    HWND tree_;
    bool suspendChecked_ = false;
    bool drawingSuspended_ = false;
};

}  // namespace ui
