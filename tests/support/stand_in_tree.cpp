/*
 * Subclasses a tree view with StandIn. The subclass's reference data carries the TreeBehaviour
 * bits chosen in StandInTree. Messages not covered by a set bit pass through to the tree's own
 * procedure unchanged.
 */
#include "tests/support/stand_in_tree.h"

#include <commctrl.h>

namespace testsupport {

namespace {

HTREEITEM Selected(HWND tree)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

LRESULT CALLBACK StandIn(HWND tree, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR behaviours)
{
    // Skips the tree control's own handling of WM_SETREDRAW entirely and sends it straight to the
    // default window procedure.
    if (message == WM_SETREDRAW && (behaviours & kDefaultRedraw))
        return DefWindowProcW(tree, message, wParam, lParam);
    if (message == TVM_DELETEITEM && (behaviours & kReportLostSelection)) {
        // The selection is sampled before and after the real deletion. Only a change from some
        // node to none sends the parent a TVN_SELCHANGEDW with action TVC_UNKNOWN and no new item,
        // tagged with the control's ID.
        const bool hadSelection = Selected(tree) != nullptr;
        LRESULT result = DefSubclassProc(tree, message, wParam, lParam);
        if (hadSelection && !Selected(tree)) {
            NMTREEVIEWW change{};
            change.hdr.hwndFrom = tree;
            change.hdr.idFrom = UINT_PTR(GetDlgCtrlID(tree));
            change.hdr.code = TVN_SELCHANGEDW;
            change.action = TVC_UNKNOWN;
            SendMessageW(GetParent(tree), WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change));
        }
        return result;
    }
    return DefSubclassProc(tree, message, wParam, lParam);
}

}  // namespace

void StandInTree(HWND tree, unsigned behaviours)
{
    // Uses subclass ID 0 for every call. Installing again on the same tree with the same procedure
    // replaces the reference data, so the latest behaviours apply.
    SetWindowSubclass(tree, &StandIn, 0, behaviours);
}

void RestoreTree(HWND tree)
{
    RemoveWindowSubclass(tree, &StandIn, 0);
}

}  // namespace testsupport
