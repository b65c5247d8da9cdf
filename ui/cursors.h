// The system's cursors through the wide API. Without UNICODE the IDC_ ids are narrow resource
// names, so they are spelled out here once.
#pragma once

#include <windows.h>

namespace ui {

inline HCURSOR ArrowCursor()
{
    return LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
}

inline HCURSOR HandCursor()
{
    return LoadCursorW(nullptr, MAKEINTRESOURCEW(32649));  // IDC_HAND
}

}  // namespace ui
