// Holders for GDI resources: a paint pass, a window's DC, a selection, an owned object, an icon, a
// memory DC. Each gives back what it holds when its scope ends.
#pragma once

#include <windows.h>

#include "win/owned.h"

namespace jv {

// One WM_PAINT pass: begins on construction, ends with the scope.
class PaintScope {
public:
    explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) { }
    ~PaintScope() { EndPaint(window_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC Dc() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// A window's DC from GetDC (its client area) or GetWindowDC (the whole window), released with
// the scope.
class WindowDc {
public:
    enum Area { Client, Whole };
    explicit WindowDc(HWND window, Area area = Client)
        : window_(window), dc_(area == Whole ? GetWindowDC(window) : GetDC(window))
    { }
    ~WindowDc()
    {
        if (dc_)
            ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A selected GDI object, put back when the scope ends.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) { }
    ~SelectGuard()
    {
        if (old_)
            SelectObject(dc_, old_);
    }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A GDI object (pen, brush, font, bitmap), an icon, a memory DC, each owned by its holder.
struct DeleteGdiObject {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
template <typename Handle>
using GdiObject = Owned<Handle, DeleteGdiObject>;

struct DestroyIconHandle {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using IconHandle = Owned<HICON, DestroyIconHandle>;

struct DeleteMemoryDc {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
// From CreateCompatibleDC.
using MemoryDc = Owned<HDC, DeleteMemoryDc>;

}  // namespace jv
