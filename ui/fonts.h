// Fonts by FontSpec, made once and shared by every control that asks for the same one.
#pragma once

#include <windows.h>

#include "ui/form_spec.h"

namespace ui {

// Owned by the cache: released by ReleaseFonts (UI layer shutdown), never by the caller.
HFONT GetFont(const FontSpec& layout);
void ReleaseFonts();

}  // namespace ui
