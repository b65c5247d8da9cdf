// PlayerWindow: plays one tutorial in the Flash control; opened non-modal from the tutorial list.
#pragma once

#include <vector>

#include "ui/form_spec.h"

namespace ui {
class Form;
}

namespace app {

inline constexpr const char* kPlayerWindow = "PlayerWindow";

const ui::FormSpec& PlayerWindowForm();
std::vector<ui::HandlerSpec> PlayerWindowHandlers();
// Loads a new PlayerWindow without owner and shows it; nullptr when it could not be made.
ui::Form* OpenPlayerWindow();

}  // namespace app
