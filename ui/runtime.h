// Process-wide state of the UI layer: initialisation, the exit routine list, the message loop
// and when it ends, and the end of the program.
#pragma once

#include <windows.h>

namespace ui {

using ExitRoutine = void (*)();

// Common controls. Call once on the UI thread before any form loads.
void Initialize();

// Adds a routine to the exit list; a routine already in the list is not added again.
void RegisterExitRoutine(ExitRoutine routine);
// Runs every registered routine once, in registration order, and empties the list, so a
// later call (or a later EndProgram) runs nothing twice.
void RunExitRoutines();

// Runs the loop until a quit request arrives; returns its code.
int RunMessageLoop();
// Runs the loop while the window exists (a modal form's); a quit request ends it early and is
// posted again, so the outer loop sees it too.
void RunMessageLoopWhileOpen(HWND window);
// Handles every message already queued, then returns; false once a quit request was seen
// (the request is put back, so an outer loop still sees it).
bool PumpPendingMessages();

// Releases what the UI layer holds (fonts, pictures). Open windows are left alone.
void Shutdown();

// Ends the program at once: runs the exit routines, releases the UI layer and ends the process
// with the code. Asks nothing and waits for no thread.
[[noreturn]] void EndProgram(int exitCode);

}  // namespace ui
