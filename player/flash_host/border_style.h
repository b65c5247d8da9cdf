// Window frame styles selected by CreateFlash's border code.
#pragma once

#include <windows.h>

namespace jv::flash {

struct BorderStyle {
    DWORD extendedStyle;
    DWORD style;
};

// The style bits a border code sets; any code outside the table sets none.
BorderStyle BorderStyleFor(int code);

// Replaces the window's frame bits with those of `code`, telling the window only about words
// that changed.
void ApplyBorderStyle(HWND window, int code);

}  // namespace jv::flash
