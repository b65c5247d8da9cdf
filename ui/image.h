// Pictures stored in the program's resources (PNG or JPEG as RCDATA), decoded with GDI+.
#pragma once

#include <windows.h>

#include <memory>

namespace ui {

// Starts GDI+ for the UI layer's lifetime; called by Initialize, stopped by Shutdown.
void StartPictureDecoder();
void StopPictureDecoder();

// A decoded picture; empty when the resource is missing or undecodable. Move-only.
class Picture {
public:
    Picture() = default;
    static Picture FromResource(int resourceId);
    ~Picture();
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool Empty() const { return bitmap_ == nullptr; }
    int Width() const;
    int Height() const;
    // Draws the picture unscaled, centred in box (cut where it is larger), blending its alpha.
    void DrawCentred(HDC dc, const RECT& box) const;
    // A 32-bit DIB section of the picture, owned by the caller (for image lists).
    HBITMAP ToBitmap() const;

private:
    void* bitmap_ = nullptr;  // GpBitmap*
    // The decoded pixels, premultiplied, as a DIB section: painting then needs no GDI+ at all.
    HBITMAP pixels_ = nullptr;
    int width_ = 0, height_ = 0;
};

// The picture of a resource, decoded once and shared by every control that shows it; the cache
// keeps its own reference until ReleasePictures (UI layer shutdown).
std::shared_ptr<const Picture> SharedPicture(int resourceId);
void ReleasePictures();

}  // namespace ui
