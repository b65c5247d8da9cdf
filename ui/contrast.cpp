/*
 * Reads high contrast once at start-up and again only when ReadHighContrast is called, so
 * ShownColour always goes by the last reading. Both questions to the system pass through
 * replaceable function pointers.
 */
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

COLORREF SystemColourScheme(int index)
{
    return GetSysColor(index);
}

// Set during static initialisation by calling SystemHighContrast directly, so a replaced
// highContrastQuery is consulted only from ReadHighContrast on.
bool highContrast = SystemHighContrast();

}  // namespace

HighContrastQuery highContrastQuery = &SystemHighContrast;
SystemColourQuery systemColourQuery = &SystemColourScheme;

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
    return systemColourQuery(index);
}

COLORREF ShownColour(Colour skin, int systemColour)
{
    return highContrast ? SystemColour(systemColour) : COLORREF(skin);
}

}  // namespace ui
