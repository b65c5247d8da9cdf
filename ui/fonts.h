// Fonts by FontSpec and DPI, made once and shared by every control that asks for the same one.
#pragma once

#include <windows.h>

#include "ui/form_spec.h"

namespace ui {

// The font at the window DPI dpi: its character height scaled, or for height 0 the system's
// default GUI font at that DPI. Owned by the cache: released by ReleaseFonts (UI layer shutdown),
// never by the caller.
HFONT GetFont(const FontSpec& layout, int dpi);
// The font the system's own tree and list controls use by default, at dpi; nullptr where that
// is the system DPI, so the control keeps its own default.
HFONT SystemControlFont(int dpi);
void ReleaseFonts();

}  // namespace ui
