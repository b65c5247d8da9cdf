/*
 * Gives the search box's text-change and focus handlers empty bodies.
 */
#include "app/main_window_hooks.h"

namespace app {

void SearchTextChanged(ui::Form&) {}
void SearchGotFocus(ui::Form&) {}

}  // namespace app
