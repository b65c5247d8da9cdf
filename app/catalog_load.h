// The end of catalog loading at shutdown.
#pragma once

namespace app {

// Loads still under way are dropped when they finish: from now on none reaches CatalogText or
// the category tree. The next press of `PS教程` loads normally again.
void StopCatalogLoads();

}  // namespace app
