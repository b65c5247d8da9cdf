// AboutWindow: product introduction, version, rights and thanks; opened modally.
#pragma once

#include <vector>

#include "ui/form_spec.h"

namespace app {

inline constexpr const char* kAboutWindow = "AboutWindow";

const ui::FormSpec& AboutWindowForm();
std::vector<ui::HandlerSpec> AboutWindowHandlers();
// Loads a new AboutWindow without owner and returns when it has been closed.
void OpenAboutWindow();

}  // namespace app
