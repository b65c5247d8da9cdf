#include "ui/image.h"

#include <objidl.h>
#include <shlwapi.h>

#include <algorithm>
#include <map>
#include <gdiplus.h>

#include "automation/com_ptr.h"

namespace ui {

namespace gp = Gdiplus::DllExports;

namespace {

ULONG_PTR gdiplusToken = 0;

Gdiplus::GpBitmap* AsBitmap(void* p)
{
    return static_cast<Gdiplus::GpBitmap*>(p);
}

// A top-down 32-bit DIB section of the bitmap's pixels with premultiplied alpha (AlphaBlend's
// format); nullptr when that failed.
HBITMAP PremultipliedPixels(Gdiplus::GpBitmap* bitmap, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib)
        return nullptr;
    Gdiplus::GpRect all(0, 0, width, height);
    Gdiplus::BitmapData data{};
    data.Width = UINT(width);
    data.Height = UINT(height);
    data.Stride = width * 4;
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = bits;
    // ImageLockModeUserInputBuf: GDI+ converts straight into the DIB's memory.
    if (gp::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                               PixelFormat32bppPARGB, &data) != Gdiplus::Ok) {
        DeleteObject(dib);
        return nullptr;
    }
    gp::GdipBitmapUnlockBits(bitmap, &data);
    return dib;
}

}  // namespace

void StartPictureDecoder()
{
    if (gdiplusToken)
        return;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr);
}

void StopPictureDecoder()
{
    ReleasePictures();
    if (gdiplusToken)
        Gdiplus::GdiplusShutdown(gdiplusToken);
    gdiplusToken = 0;
}

Picture Picture::FromResource(int resourceId)
{
    Picture picture;
    if (!gdiplusToken || resourceId == 0)
        return picture;
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found)
        return picture;
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    DWORD size = SizeofResource(module, found);
    if (!data || size == 0)
        return picture;
    auto stream = jv::automation::ComPtr<IStream>::Adopt(SHCreateMemStream(static_cast<const BYTE*>(data), size));
    if (!stream)
        return picture;
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (gp::GdipCreateBitmapFromStream(stream.Get(), &bitmap) != Gdiplus::Ok)
        return picture;
    picture.bitmap_ = bitmap;
    UINT width = 0, height = 0;
    gp::GdipGetImageWidth(bitmap, &width);
    gp::GdipGetImageHeight(bitmap, &height);
    picture.width_ = int(width);
    picture.height_ = int(height);
    picture.pixels_ = PremultipliedPixels(bitmap, picture.width_, picture.height_);
    return picture;
}

Picture::~Picture()
{
    if (bitmap_ && gdiplusToken)
        gp::GdipDisposeImage(AsBitmap(bitmap_));
    if (pixels_)
        DeleteObject(pixels_);
}

Picture::Picture(Picture&& other) noexcept
    : bitmap_(other.bitmap_), pixels_(other.pixels_), width_(other.width_), height_(other.height_)
{
    other.bitmap_ = nullptr;
    other.pixels_ = nullptr;
}

Picture& Picture::operator=(Picture&& other) noexcept
{
    std::swap(bitmap_, other.bitmap_);
    std::swap(pixels_, other.pixels_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    return *this;
}

int Picture::Width() const
{
    return width_;
}

int Picture::Height() const
{
    return height_;
}

void Picture::DrawCentred(HDC dc, const RECT& box) const
{
    if (!pixels_)
        return;
    int x = box.left + (box.right - box.left - width_) / 2;
    int y = box.top + (box.bottom - box.top - height_) / 2;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, pixels_);
    int saved = SaveDC(dc);
    IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, width_, height_, source, 0, 0, width_, height_, blend);
    RestoreDC(dc, saved);
    SelectObject(source, old);
    DeleteDC(source);
}

HBITMAP Picture::ToBitmap() const
{
    HBITMAP result = nullptr;
    if (bitmap_)
        gp::GdipCreateHBITMAPFromBitmap(AsBitmap(bitmap_), &result, 0);
    return result;
}

namespace {

std::map<int, std::shared_ptr<const Picture>>& PictureCache()
{
    static std::map<int, std::shared_ptr<const Picture>> cache;
    return cache;
}

}  // namespace

std::shared_ptr<const Picture> SharedPicture(int resourceId)
{
    auto& slot = PictureCache()[resourceId];
    if (!slot)
        slot = std::make_shared<const Picture>(Picture::FromResource(resourceId));
    return slot;
}

void ReleasePictures()
{
    PictureCache().clear();
}

}  // namespace ui
