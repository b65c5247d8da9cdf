/*
 * Keeps the UI layer's process-wide state: one call registers the common control classes, and exit
 * routines gather in a function-local list. Three message loops share one delivery step that
 * offers each message to the forms' key handling before translating and dispatching it. A nested
 * loop or pump that meets a quit request posts it again, so the outermost loop ends too.
 * EndProgram runs the exit routines, releases fonts and pictures, then ends the process.
 */
#include "ui/runtime.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "ui/fonts.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/trace.h"

namespace ui {

namespace {

std::vector<ExitRoutine>& ExitRoutines()
{
    // A function-local static exists before the first registration, whatever order static objects
    // elsewhere start in.
    static std::vector<ExitRoutine> routines;
    return routines;
}

// The body of every message loop: the forms' keys first, then the usual translation and dispatch.
void Deliver(const MSG& message)
{
    if (TranslateFormKey(message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace

void Initialize()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                                       ICC_TAB_CLASSES | ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    Trace("common controls");
}

void RegisterExitRoutine(ExitRoutine routine)
{
    auto& routines = ExitRoutines();
    if (routine && std::find(routines.begin(), routines.end(), routine) == routines.end())
        routines.push_back(routine);
}

void RunExitRoutines()
{
    // Swapping the list out empties it before any routine runs, so a routine registered while they
    // run waits for a later call.
    std::vector<ExitRoutine> routines;
    routines.swap(ExitRoutines());
    for (ExitRoutine routine : routines)
        routine();
}

int RunMessageLoop()
{
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0)
        Deliver(message);
    // GetMessageW gives -1 on failure; the loop then returns 0 rather than a wParam that holds no
    // quit code.
    return got == 0 ? int(message.wParam) : 0;
}

void RunMessageLoopWhileOpen(HWND window)
{
    while (window && IsWindow(window)) {
        MSG message;
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The outer loop must see the quit request too.
            PostQuitMessage(got == 0 ? int(message.wParam) : 0);
            return;
        }
        Deliver(message);
    }
}

bool PumpPendingMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(int(message.wParam));
            return false;
        }
        Deliver(message);
    }
    return true;
}

void Shutdown()
{
    ReleaseFonts();
    ReleasePictures();
}

void EndProgram(int exitCode)
{
    RunExitRoutines();
    Shutdown();
    ExitProcess(UINT(exitCode));
}

}  // namespace ui
