// The process: start-up sequence, the exit routine and the end of the program.
#pragma once

namespace app {

// The version document's fetch, UI layer, player, exit routine, MainWindow, message loop. Returns the exit code (0) once the
// loop has ended; the exit routines have not run yet.
int RunProgram();
// RunProgram, then the normal end: the UI layer runs the exit routines. Returns 0.
int ProgramEntry();

// The program's one exit routine: stops catalog loads still under way and a version check
// waiting behind the window, releases CurrentCategory, CatalogText and the search's copy of it,
// then the player.
void ExitCleanup();
// How often ExitCleanup has run in this process (observed by tests).
int ExitCleanupRuns();

}  // namespace app
