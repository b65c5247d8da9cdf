// AboutWindow: product introduction, version, rights and thanks; opened modally.
#pragma once

#include <vector>

#include "ui/form_spec.h"

namespace app {

inline constexpr const char* kAboutWindow = "AboutWindow";

// AboutWindow's controls by their form names.
namespace about_controls {
inline constexpr const char* kBackground = "外形框1";
inline constexpr const char* kTitle = "透明标签1";
inline constexpr const char* kCloseButton = "超级按钮1";
inline constexpr const char* kIntroduction = "软件介绍";
inline constexpr const char* kVersionLine = "版本说明";
inline constexpr const char* kRightsLine = "版权说明";
inline constexpr const char* kThanksLine = "特别鸣谢";
}  // namespace about_controls

const ui::FormSpec& AboutWindowForm();
std::vector<ui::HandlerSpec> AboutWindowHandlers();
// Loads a new AboutWindow without owner and returns when it has been closed.
void OpenAboutWindow();

}  // namespace app
