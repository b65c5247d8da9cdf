// One running copy per session: a second start brings the first copy's window to the front and
// ends. The mutex that marks a running copy is what the installer and the uninstaller look for
// too: packaging reads its name from this file when it makes them (packaging/running_names.cmake),
// so it is written here once, on one line, as a wide literal.
#pragma once

#include <windows.h>

namespace app {

inline constexpr wchar_t kRunningMutexName[] = L"Local\\Jorvane.Running";

// Takes the running mark for this process, held until it ends: true when this is the one running
// copy of the session. False when another copy holds it: its window has been brought to the front
// (its main window restored if minimised), or the copy ended its start or its run without one, and
// this start is to end with exit code 0. A mark that exists but may not be opened (a copy of
// another account in this session) leaves this copy to run as one of its own.
bool TakeRunningMark();

// Tells a later start which window is this copy's main window; nothing in a process that holds no
// mark (tests running the windows in-process).
void PublishMainWindow(HWND window);

}  // namespace app
