// The search box of MainWindow's tutorial page: every change of its text lists, from every section
// of the catalog, the entries that contain it; getting the focus empties it.
#pragma once

namespace ui {
class Form;
}

namespace app {

void SearchTextChanged(ui::Form& mainWindow);
void SearchGotFocus(ui::Form& mainWindow);
// A catalog arrived: starts making the search's index of CatalogText on a thread of its own, so the
// first keystroke finds it made (or waits for it). A keystroke over another text makes its own.
void PrepareKeywordSearch();
// Called on the thread that makes an index, before it makes it, and on the UI thread when a
// keystroke is about to wait for an index still being made. Tests set them to hold the thread and
// let it go; the program never does.
extern void (*keywordIndexMakingHook)();
extern void (*keywordIndexWaitHook)();
// How many searches the search box has run in this process (keystrokes queued behind others leave
// theirs to the last one).
int KeywordSearchRuns();
// Drops the search's copy of the catalog and its sections, and any being made (ExitCleanup); the
// next search makes them again.
void ReleaseKeywordSearch();

}  // namespace app
