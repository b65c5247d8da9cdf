// Pictures stored in the program's resources, each drawn for displays at 100 %, 150 % and 200 %
// (resource types PX100, PX150 and PX200, assets/jorvane.rc) and stored decoded, so showing one
// takes no image decoder: only the scale in use is unpacked.
#pragma once

#include <windows.h>

#include <memory>

#include "ui/dpi.h"
#include "win/gdi.h"

namespace ui {

// A picture ready to draw; empty when the resource is missing or malformed. Move-only.
class Picture {
public:
    Picture() = default;
    // The picture for a window at dpi, at its 100 % size scaled to dpi: taken from the stored
    // scale closest at or above the window's (the largest one above 200 %) and scaled with a
    // high-quality filter only where that scale does not fit exactly.
    static Picture FromResource(int resourceId, int dpi = kBaseDpi);
    // The same at an explicit size (an image strip whose cells must stay whole).
    static Picture FromResource(int resourceId, int dpi, int width, int height);
    // The 100 % size of a stored picture, {0, 0} when it is missing.
    static SIZE BaseSize(int resourceId);
    bool Empty() const { return !pixels_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Draws the picture unscaled, centred in box (cut where it is larger), blending its alpha.
    void DrawCentred(HDC dc, const RECT& box) const;
    // A 32-bit DIB section of the picture (premultiplied alpha), owned by the caller (for image
    // lists).
    HBITMAP ToBitmap() const;

private:
    jv::GdiObject<HBITMAP> pixels_;  // premultiplied, as AlphaBlend takes them
    int width_ = 0, height_ = 0;
};

// The picture of a resource at a DPI, made once and shared by every control that shows it; the
// cache keeps its own reference until ReleasePictures (UI layer shutdown).
std::shared_ptr<const Picture> SharedPicture(int resourceId, int dpi);
void ReleasePictures();

}  // namespace ui
