// Colours and control rows shared by the program's skinned windows.
#pragma once

#include <string>

#include "ui/form_spec.h"

namespace app {

inline constexpr ui::Colour kLightGrey = ui::Rgb(236, 236, 236);
inline constexpr ui::Colour kPink = ui::Rgb(255, 0, 128);
inline constexpr ui::Colour kRed = ui::Rgb(255, 0, 0);

// A captioned title-bar button: light grey on maroon, white on hoverBackground under the mouse,
// focused as normal.
ui::ControlSpec TitleButton(std::string name, std::string parent, ui::Rect rect, std::string caption,
                            std::string toolTip, int fontHeight, ui::Colour hoverBackground);
// A white label in "微软雅黑", single line, left-aligned.
ui::ControlSpec WhiteLabel(std::string name, std::string parent, ui::Rect rect, std::string text, ui::FontSpec font);
ui::ButtonColours AllColours(ui::Colour colour);

}  // namespace app
