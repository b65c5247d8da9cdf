// High contrast: while the system asks for it (SPI_GETHIGHCONTRAST), the drawn controls take the
// system's colours instead of the skin's. Off, every colour is the skin's, exactly as before.
#pragma once

#include <windows.h>

#include "ui/form_spec.h"

namespace ui {

// Whether high contrast is on, as last read (ReadHighContrast).
bool HighContrast();
// Reads the system's answer again; the forms do so on WM_SETTINGCHANGE and WM_SYSCOLORCHANGE.
void ReadHighContrast();

// The skin's colour, or with high contrast on the system colour of that role (COLOR_WINDOW, ...).
COLORREF ShownColour(Colour skin, int systemColour);
// A system colour (GetSysColor, or what replaces it).
COLORREF SystemColour(int index);

// What the system is asked. A test or the gallery stands in for a system in high contrast with
// its own answers (Wine can neither switch high contrast on nor keep a colour scheme to one
// process), then sends the forms WM_SETTINGCHANGE as the system would.
using HighContrastQuery = bool (*)();
using SystemColourQuery = COLORREF (*)(int index);
extern HighContrastQuery highContrastQuery;
extern SystemColourQuery systemColourQuery;

}  // namespace ui
