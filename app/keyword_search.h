// The search box of MainWindow's tutorial page: every change of its text lists, from every section
// of the catalog, the entries that contain it; getting the focus empties it.
#pragma once

namespace ui {
class Form;
}

namespace app {

void SearchTextChanged(ui::Form& mainWindow);
void SearchGotFocus(ui::Form& mainWindow);
// How many searches the search box has run in this process (keystrokes queued behind others leave
// theirs to the last one).
int KeywordSearchRuns();
// Drops the search's copy of the catalog and its sections (ExitCleanup); the next search makes them
// again.
void ReleaseKeywordSearch();

}  // namespace app
