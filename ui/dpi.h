// Display scale. Layout tables are in pixels at 96 DPI; a window at another DPI has every edge
// scaled and rounded on its own (not every size), so controls that meet at 96 DPI still meet.
// At 96 DPI every value stays exactly as the table gives it.
#pragma once

#include "ui/form_spec.h"

namespace ui {

inline constexpr int kBaseDpi = 96;

// A coordinate of a layout table at dpi, rounded to the nearest pixel (halves upwards).
constexpr int ScaleEdge(int value, int dpi)
{
    long long scaled = (long long)value * dpi * 2 + kBaseDpi;  // twice (value * dpi / 96 + 1/2), times 96
    long long divisor = 2LL * kBaseDpi;
    long long quotient = scaled / divisor;
    return int(scaled % divisor < 0 ? quotient - 1 : quotient);  // rounds towards minus infinity
}

// A length that starts at an edge of 0 (a window's size, a font height, an outline width).
constexpr int ScaleLength(int value, int dpi)
{
    return ScaleEdge(value, dpi);
}

constexpr Rect ScaleRect(const Rect& rect, int dpi)
{
    int left = ScaleEdge(rect.x, dpi), top = ScaleEdge(rect.y, dpi);
    return {left, top, ScaleEdge(rect.x + rect.width, dpi) - left, ScaleEdge(rect.y + rect.height, dpi) - top};
}

}  // namespace ui
