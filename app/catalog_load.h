// Loading the catalog: a press of `PS教程` (or of the retry button) starts it; ExitCleanup ends it.
#pragma once

namespace ui {
class Form;
}

namespace app {

// The line at the foot of the tree: while a catalog loads, and after a load failed (followed by
// why).
inline constexpr const char* kCatalogLoadingText = "正在加载教程目录…";
inline constexpr const char* kCatalogFailedText = "教程目录加载失败：";

// After `PS教程` has selected the tutorial page, and on the retry button: starts one load of the
// catalog on a worker thread; the line at the foot of the tree says it loads.
void StartCatalogLoad(ui::Form& mainWindow);

// Loads still under way are dropped when they finish: from now on none reaches CatalogText or
// the category tree. The next press of `PS教程` loads normally again.
void StopCatalogLoads();

}  // namespace app
