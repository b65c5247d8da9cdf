// LoginWindow: account and password fields with login and quit buttons; it logs nobody in.
#pragma once

#include <vector>

#include "ui/form_spec.h"

namespace app {

inline constexpr const char* kLoginWindow = "LoginWindow";

const ui::FormSpec& LoginWindowForm();
std::vector<ui::HandlerSpec> LoginWindowHandlers();
// Loads a new LoginWindow without owner and returns when it has been closed.
void OpenLoginWindow();

}  // namespace app
