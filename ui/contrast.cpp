#include "ui/contrast.h"

namespace ui {

namespace {

bool SystemHighContrast()
{
    HIGHCONTRASTW settings{};
    settings.cbSize = sizeof settings;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof settings, &settings, 0) &&
           (settings.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

HighContrastQuery highContrastQuery = &SystemHighContrast;
SystemColourQuery systemColourQuery = nullptr;
bool highContrast = SystemHighContrast();

}  // namespace

bool HighContrast()
{
    return highContrast;
}

void ReadHighContrast()
{
    highContrast = highContrastQuery();
}

COLORREF SystemColour(int index)
{
    return systemColourQuery ? systemColourQuery(index) : GetSysColor(index);
}

COLORREF ShownColour(Colour skin, int systemColour)
{
    return highContrast ? SystemColour(systemColour) : COLORREF(skin);
}

void ReplaceContrastQueries(HighContrastQuery highContrastAnswer, SystemColourQuery colour)
{
    highContrastQuery = highContrastAnswer ? highContrastAnswer : &SystemHighContrast;
    systemColourQuery = colour;
}

}  // namespace ui
