/*
 * Builds the control specs the skinned windows share: a title-bar image button, a white label and
 * a button colour set with one colour in all six slots. Each builder moves its string arguments
 * into the spec it returns, and any field it does not set keeps the ControlSpec default.
 */
#include "app/skin.h"

namespace app {

ui::ButtonColours AllColours(ui::Colour colour)
{
    return {colour, colour, colour, colour, colour, colour};
}

ui::ControlSpec TitleButton(std::string name, std::string parent, ui::Rect rect, std::string caption,
                            std::string toolTip, int fontHeight, ui::Colour hoverBackground)
{
    // Of the six colours, only the fourth changes with the caller's hoverBackground; the others
    // stay light grey and maroon.
    return {.name = std::move(name),
            .kind = ui::Kind::ImageButton,
            .parent = std::move(parent),
            .rect = rect,
            .text = std::move(caption),
            .font = {fontHeight},
            .colours = {kLightGrey, ui::kMaroon, ui::kWhite, hoverBackground, kLightGrey, ui::kMaroon},
            .toolTip = std::move(toolTip)};
}

ui::ControlSpec WhiteLabel(std::string name, std::string parent, ui::Rect rect, std::string text, ui::FontSpec font)
{
    return {.name = std::move(name),
            .kind = ui::Kind::Label,
            .parent = std::move(parent),
            .rect = rect,
            .text = std::move(text),
            .font = font,
            .textColour = ui::kWhite};
}

}  // namespace app
