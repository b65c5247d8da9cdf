// MainWindow: the start-up window with its header, pages and footer.
#pragma once

#include <vector>

#include "ui/form.h"
#include "ui/form_spec.h"

namespace app {

inline constexpr const char* kMainWindow = "MainWindow";

// MainWindow's controls by their form names: the form table, the handlers and the code that reaches a
// control all use these.
namespace main_controls {
// Header.
inline constexpr const char* kHeader = "背景1";
inline constexpr const char* kLogo = "logo";
inline constexpr const char* kTitle = "标题标签";
inline constexpr const char* kSkinButton = "自绘皮肤_皮肤";
inline constexpr const char* kHelpButton = "自绘皮肤_帮助";
inline constexpr const char* kMinimiseButton = "自绘皮肤_最小化1";
inline constexpr const char* kCloseButton = "自绘皮肤_关闭1";
inline constexpr const char* kHomeButton = "主页";
inline constexpr const char* kVideoButton = "视频教程";
inline constexpr const char* kDownloadButton = "资源下载";
inline constexpr const char* kSketchButton = "一键手绘";
inline constexpr const char* kGalleryButton = "作品欣赏";
inline constexpr const char* kShareButton = "共享周边";
inline constexpr const char* kLiveButton = "直播间";
inline constexpr const char* kAskButton = "在线求助";
inline constexpr const char* kMoreButton = "更多应用";
// Directly on the window, hidden.
inline constexpr const char* kLoginButton = "自绘皮肤_登陆";
// Work area and its pages.
inline constexpr const char* kWorkArea = "自绘皮肤_窗口背景";
inline constexpr const char* kPages = "选择夹1";
inline constexpr const char* kTutorialsButton = "PS教程";
inline constexpr const char* kCategoryTree = "树型框_教程目录";
inline constexpr const char* kSearchFrame = "搜索";
inline constexpr const char* kSearchBox = "编辑框_搜索";
inline constexpr const char* kTutorialList = "教程超级列表框";
inline constexpr const char* kListHeaderCover = "屏蔽列表头标签";
// A strip over the foot of the tree while a catalog loads or after a load failed; hidden
// otherwise. It holds the line that says which, and the retry button.
inline constexpr const char* kCatalogStatusStrip = "目录状态";
inline constexpr const char* kCatalogStatus = "目录状态标签";
inline constexpr const char* kRetryButton = "重试按钮";
inline constexpr const char* kResourcesButton = "PS资源";
inline constexpr const char* kWorksButton = "PS作品";
inline constexpr const char* kAskBoardButton = "PS求助";
// Footer.
inline constexpr const char* kFooter = "当前在线人数";
inline constexpr const char* kOnlineLabel = "透明标签1";
inline constexpr const char* kVersionCaption = "当前版本";
inline constexpr const char* kVersionLabel = "版本号标签";
inline constexpr const char* kCheckVersionLink = "检测最新版本";
}  // namespace main_controls

const ui::FormSpec& MainWindowForm();
std::vector<ui::HandlerSpec> MainWindowHandlers();
// Loads MainWindow non-modal and without owner; nullptr when it is gone before being shown.
ui::Form* LoadMainWindow();

// Forum board paths opened by the page buttons.
inline constexpr const char* kBoardResources = "/forum-43-1.html";
inline constexpr const char* kBoardWorks = "/forum-44-1.html";
inline constexpr const char* kBoardHelp = "/forum-42-1.html";

inline constexpr const char* kComingSoonText = "功能完善中，敬请期待！";
inline constexpr const char* kComingSoonTitle = "温馨提示：";

}  // namespace app
