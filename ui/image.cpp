#include "ui/image.h"

#include <objidl.h>
#include <shlwapi.h>

#include <algorithm>
#include <map>
#include <gdiplus.h>

namespace ui {

namespace gp = Gdiplus::DllExports;

namespace {

ULONG_PTR gdiplusToken = 0;

Gdiplus::GpBitmap* AsBitmap(void* p)
{
    return static_cast<Gdiplus::GpBitmap*>(p);
}

// A COM pointer released when the scope ends.
template <typename T>
struct ComRelease {
    T* p = nullptr;
    ~ComRelease()
    {
        if (p)
            p->Release();
    }
};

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
    ComRelease<IStream> stream{SHCreateMemStream(static_cast<const BYTE*>(data), size)};
    if (!stream.p)
        return picture;
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (gp::GdipCreateBitmapFromStream(stream.p, &bitmap) == Gdiplus::Ok)
        picture.bitmap_ = bitmap;
    return picture;
}

Picture::~Picture()
{
    if (bitmap_ && gdiplusToken)
        gp::GdipDisposeImage(AsBitmap(bitmap_));
}

Picture::Picture(Picture&& other) noexcept : bitmap_(other.bitmap_)
{
    other.bitmap_ = nullptr;
}

Picture& Picture::operator=(Picture&& other) noexcept
{
    std::swap(bitmap_, other.bitmap_);
    return *this;
}

int Picture::Width() const
{
    UINT width = 0;
    if (bitmap_)
        gp::GdipGetImageWidth(AsBitmap(bitmap_), &width);
    return int(width);
}

int Picture::Height() const
{
    UINT height = 0;
    if (bitmap_)
        gp::GdipGetImageHeight(AsBitmap(bitmap_), &height);
    return int(height);
}

void Picture::DrawCentred(HDC dc, const RECT& box) const
{
    if (!bitmap_)
        return;
    Gdiplus::GpGraphics* graphics = nullptr;
    if (gp::GdipCreateFromHDC(dc, &graphics) != Gdiplus::Ok)
        return;
    int width = Width(), height = Height();
    int x = box.left + (box.right - box.left - width) / 2;
    int y = box.top + (box.bottom - box.top - height) / 2;
    gp::GdipSetClipRectI(graphics, box.left, box.top, box.right - box.left, box.bottom - box.top,
                         Gdiplus::CombineModeIntersect);
    gp::GdipDrawImageRectI(graphics, AsBitmap(bitmap_), x, y, width, height);
    gp::GdipDeleteGraphics(graphics);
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
