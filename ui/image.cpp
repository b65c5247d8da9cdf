/*
 * Loads pictures stored in the executable's resources at three scales, picks the stored scale that
 * best suits a DPI, resamples it to the wanted size and keeps it as a 32-bit top-down DIB section
 * drawn with per-pixel alpha. BaseSize reads the 100% copy for a picture's unscaled size, and
 * FromResource tries the scales in StepsFor order until one unpacks. SharedPicture keeps one
 * Picture per resource and DPI until ReleasePictures empties that cache.
 */
#include "ui/image.h"

#include <cstring>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "ui/picture_pixels.h"

namespace ui {

namespace {

// The stored scales, in percent, with their resource types.
struct Step {
    int percent;
    const wchar_t* type;
};
constexpr Step kSteps[] = {{100, L"PX100"}, {150, L"PX150"}, {200, L"PX200"}};

// The bytes of one stored scale of a picture; {nullptr, 0} when it is missing.
std::pair<const std::uint8_t*, std::size_t> StoredBytes(int resourceId, const wchar_t* type)
{
    HMODULE module = GetModuleHandleW(nullptr);
    // Resource id 0 means no picture, so the lookup is skipped and the result is {nullptr, 0}.
    HRSRC found = resourceId ? FindResourceW(module, MAKEINTRESOURCEW(resourceId), type) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return {nullptr, 0};
    return {static_cast<const std::uint8_t*>(data), SizeofResource(module, found)};
}

// The stored scales in the order they suit a window at dpi: the smallest at or above its scale
// first, then the larger ones, then the smaller ones from the largest down.
std::vector<const Step*> StepsFor(int dpi)
{
    std::vector<const Step*> order;
    for (const Step& step : kSteps) {
        // Cross-multiplied so a step's percent is compared with dpi / kBaseDpi without integer
        // rounding. At a 125% scale this gives 150 and 200 first, then 100 from the second loop.
        if (step.percent * kBaseDpi >= dpi * 100)
            order.push_back(&step);
    }
    for (auto step = std::rbegin(kSteps); step != std::rend(kSteps); ++step) {
        if (step->percent * kBaseDpi < dpi * 100)
            order.push_back(&*step);
    }
    return order;
}

HBITMAP DibSection(int width, int height, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so its rows are in the same order as the unpacked
    // pixels copied into it.
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

SIZE Picture::BaseSize(int resourceId)
{
    // Only the 100% copy gives the base size; when it is missing the size is {0, 0}, and
    // FromResource then returns an empty picture.
    auto [data, size] = StoredBytes(resourceId, kSteps[0].type);
    int width = 0, height = 0;
    if (!PictureSize(data, size, width, height))
        return {0, 0};
    return {width, height};
}

Picture Picture::FromResource(int resourceId, int dpi)
{
    SIZE base = BaseSize(resourceId);
    return FromResource(resourceId, dpi, ScaleLength(base.cx, dpi), ScaleLength(base.cy, dpi));
}

Picture Picture::FromResource(int resourceId, int dpi, int width, int height)
{
    Picture picture;
    if (width <= 0 || height <= 0)
        return picture;
    Pixels pixels;
    // The first stored scale that unpacks wins; larger ones are tried before smaller ones so a
    // picture is shrunk rather than enlarged where possible.
    for (const Step* step : StepsFor(dpi)) {
        auto [data, size] = StoredBytes(resourceId, step->type);
        pixels = UnpackPixels(data, size);
        if (!pixels.Empty())
            break;
    }
    pixels = Resample(pixels, width, height);
    if (pixels.Empty())
        return picture;
    void* bits = nullptr;
    picture.pixels_.Reset(DibSection(width, height, &bits));
    if (!picture.pixels_)
        return picture;
    std::memcpy(bits, pixels.values.data(), pixels.values.size() * sizeof pixels.values[0]);
    picture.width_ = width;
    picture.height_ = height;
    return picture;
}

void Picture::DrawCentred(HDC dc, const RECT& box) const
{
    if (!pixels_)
        return;
    // A picture larger than the box gets a negative offset. A box 40 wide with a picture 50 wide
    // gives x = left - 5, and the clip below cuts the overhang.
    int x = box.left + (box.right - box.left - width_) / 2;
    int y = box.top + (box.bottom - box.top - height_) / 2;
    const jv::MemoryDc source(CreateCompatibleDC(dc));
    if (!source)
        return;
    const jv::SelectGuard selected(source.Get(), pixels_.Get());
    // Saving the DC restores the caller's clip region after the narrower clip used for the blend.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, x, y, width_, height_, source.Get(), 0, 0, width_, height_, blend);
    RestoreDC(dc, saved);
}

HBITMAP Picture::ToBitmap() const
{
    if (!pixels_)
        return nullptr;
    void* bits = nullptr;
    // The result is a separate bitmap that the caller owns; the pixels are copied only when the
    // source DIB section can be read.
    HBITMAP copy = DibSection(width_, height_, &bits);
    DIBSECTION section{};
    if (copy && GetObjectW(pixels_.Get(), sizeof section, &section) == sizeof section)
        std::memcpy(bits, section.dsBm.bmBits, std::size_t(width_) * std::size_t(height_) * 4);
    return copy;
}

namespace {

std::map<std::pair<int, int>, std::shared_ptr<const Picture>>& PictureCache()
{
    static std::map<std::pair<int, int>, std::shared_ptr<const Picture>> cache;
    return cache;
}

}  // namespace

std::shared_ptr<const Picture> SharedPicture(int resourceId, int dpi)
{
    // operator[] inserts an empty slot on the first request. A picture that fails to load stays
    // cached as an empty Picture and is not loaded again.
    auto& slot = PictureCache()[{resourceId, dpi}];
    if (!slot)
        slot = std::make_shared<const Picture>(Picture::FromResource(resourceId, dpi));
    return slot;
}

void ReleasePictures()
{
    // Only the cache's references are dropped; pictures still held elsewhere stay alive through
    // their shared pointers.
    PictureCache().clear();
}

}  // namespace ui
