// Handlers of MainWindow whose work belongs to other components (version check, catalog load,
// category tree, tutorial list, keyword search). They are wired into MainWindow's handler table
// here and defined beside the work they do.
#pragma once

namespace ui {
class Form;
struct EventArgs;
}  // namespace ui

namespace app {

// First step of MainWindow's creation handler, before the themed look and page 1.
void RunVersionCheck(ui::Form& mainWindow);
// After `PS教程` has selected the tutorial page.
void StartCatalogLoad(ui::Form& mainWindow);
void CategorySelectionChanged(ui::Form& mainWindow, const ui::EventArgs& args);
void TutorialRowActivated(ui::Form& mainWindow);
void SearchTextChanged(ui::Form& mainWindow);
void SearchGotFocus(ui::Form& mainWindow);
// How many searches the search box has run in this process (keystrokes queued behind others leave
// theirs to the last one).
int KeywordSearchRuns();

}  // namespace app
