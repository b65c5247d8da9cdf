#include "app/main_window_hooks.h"

namespace app {

void RunVersionCheck(ui::Form&) {}
void StartCatalogLoad(ui::Form&) {}
void CategorySelectionChanged(ui::Form&) {}
void TutorialRowActivated(ui::Form&) {}
void SearchTextChanged(ui::Form&) {}
void SearchGotFocus(ui::Form&) {}

}  // namespace app
