// The start-up version check: the version document is fetched on a thread of its own from the
// start of the process, and MainWindow's creation handler waits for it only a short while.
#pragma once

namespace ui {
class Form;
}

namespace app {

// How long the creation handler waits for the version document, in milliseconds: the build's
// setting. Tests shorten it; the program never changes it.
extern int versionCheckBudgetMs;

// Starts fetching the version document on a worker thread, unless a fetch started this way has
// not been taken by a creation handler yet. The next RunVersionCheck takes it; one that finds
// none starts its own.
void StartVersionFetch();

// First step of MainWindow's creation handler, before the themed look and page 1.
void RunVersionCheck(ui::Form& mainWindow);

// Stops a check still waiting behind the window: its answer, whenever it comes, is dropped.
void StopLateVersionCheck();

}  // namespace app
