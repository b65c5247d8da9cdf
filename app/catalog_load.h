// The end of catalog loading at shutdown.
#pragma once

namespace app {

// The line at the foot of the tree: while a catalog loads, and after a load failed (followed by
// why).
inline constexpr const char* kCatalogLoadingText = "正在加载教程目录…";
inline constexpr const char* kCatalogFailedText = "教程目录加载失败：";

// Loads still under way are dropped when they finish: from now on none reaches CatalogText or
// the category tree. The next press of `PS教程` loads normally again.
void StopCatalogLoads();

}  // namespace app
