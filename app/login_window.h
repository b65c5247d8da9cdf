// LoginWindow: account and password fields with login and quit buttons; it logs nobody in.
#pragma once

#include <vector>

#include "ui/form_spec.h"

namespace app {

inline constexpr const char* kLoginWindow = "LoginWindow";

// LoginWindow's controls by their form names.
namespace login_controls {
inline constexpr const char* kBackground = "背景2";
inline constexpr const char* kLogo = "图片框1";
inline constexpr const char* kTitle = "透明标签4";
inline constexpr const char* kCloseButton = "自绘皮肤_关闭1";
inline constexpr const char* kAccountLabel = "透明标签1";
inline constexpr const char* kAccountIcon = "图片框2";
inline constexpr const char* kAccountField = "编辑框1";
inline constexpr const char* kForgotLink = "透明标签3";
inline constexpr const char* kPasswordLabel = "透明标签2";
inline constexpr const char* kPasswordIcon = "图片框3";
inline constexpr const char* kPasswordField = "编辑框2";
inline constexpr const char* kApplyLink = "透明标签5";
inline constexpr const char* kLoginButton = "按钮背景5";
inline constexpr const char* kQuitButton = "按钮背景1";
}  // namespace login_controls

const ui::FormSpec& LoginWindowForm();
std::vector<ui::HandlerSpec> LoginWindowHandlers();
// Loads a new LoginWindow without owner and returns when it has been closed.
void OpenLoginWindow();

}  // namespace app
