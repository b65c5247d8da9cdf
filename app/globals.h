// Program-wide texts owned by the shell (code page 936). UI thread only; both are released by
// ExitCleanup.
#pragma once

#include <string>

namespace app {

// The whole catalog document; empty until the first load.
extern std::string CatalogText;
// Display name of the tree node last selected; empty when none.
extern std::string CurrentCategory;

}  // namespace app
