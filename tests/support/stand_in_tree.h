// Stand-ins for tree controls that behave as the system's may on Windows where Wine's tree view
// does not, so the toolkit can be shown not to rely on either behaviour.
#pragma once

#include <windows.h>

namespace testsupport {

enum TreeBehaviour : unsigned {
    // WM_SETREDRAW goes to the default handling: turning drawing off clears the window's
    // WS_VISIBLE style and turning it on sets it, whatever the window's visibility was meant to be.
    kDefaultRedraw = 1,
    // Removing the selected node reports the lost selection (TVN_SELCHANGED without a new node).
    kReportLostSelection = 2,
};

// Makes the tree behave so until RestoreTree.
void StandInTree(HWND tree, unsigned behaviours);
void RestoreTree(HWND tree);

}  // namespace testsupport
