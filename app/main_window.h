// MainWindow: the start-up window with its header, pages and footer.
#pragma once

#include <vector>

#include "ui/form.h"
#include "ui/form_spec.h"

namespace app {

inline constexpr const char* kMainWindow = "MainWindow";
inline constexpr const char* kPages = "选择夹1";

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
