#include "ui/fonts.h"

#include <utility>
#include <vector>

#include "text/code_page.h"
#include "ui/dpi.h"
#include "ui/dpi_windows.h"
#include "win/gdi.h"

namespace ui {

namespace {

struct CachedFont {
    FontSpec layout;
    int dpi;
    jv::GdiObject<HFONT> font;
};

std::vector<CachedFont>& Cache()
{
    static std::vector<CachedFont> cache;
    return cache;
}

HFONT Cached(const FontSpec& layout, int dpi, const LOGFONTW& logFont)
{
    jv::GdiObject<HFONT> font(CreateFontIndirectW(&logFont));
    const HFONT made = font.Get();
    Cache().push_back({layout, dpi, std::move(font)});
    return made;
}

// System fonts are made for the system DPI; at another DPI their height is scaled from it.
void ToDpi(LOGFONTW& logFont, int dpi)
{
    logFont.lfHeight = MulDiv(logFont.lfHeight, dpi, SystemDpi());
    logFont.lfWidth = MulDiv(logFont.lfWidth, dpi, SystemDpi());
}

}  // namespace

HFONT GetFont(const FontSpec& layout, int dpi)
{
    bool systemDpi = dpi == SystemDpi();
    if (layout.height == 0 && !layout.bold && !layout.underline && systemDpi)
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (const CachedFont& cached : Cache()) {
        if (cached.layout == layout && cached.dpi == dpi)
            return cached.font.Get();
    }
    LOGFONTW logFont{};
    if (layout.height == 0) {
        // The default GUI font, restyled.
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
        if (!systemDpi)
            ToDpi(logFont, dpi);
    } else {
        // A negative height asks for the character height rather than the cell height.
        logFont.lfHeight = -ScaleLength(layout.height, dpi);
        logFont.lfCharSet = DEFAULT_CHARSET;
        std::wstring face = jv::Widen(kStyledFace);
        face.copy(logFont.lfFaceName, LF_FACESIZE - 1);
    }
    logFont.lfWeight = layout.bold ? FW_BOLD : FW_NORMAL;
    logFont.lfUnderline = layout.underline;
    return Cached(layout, dpi, logFont);
}

HFONT SystemControlFont(int dpi)
{
    if (dpi == SystemDpi())
        return nullptr;
    // Cached under a font layout no table has: a negative height.
    const FontSpec key{-1};
    for (const CachedFont& cached : Cache()) {
        if (cached.layout == key && cached.dpi == dpi)
            return cached.font.Get();
    }
    LOGFONTW logFont{};
    SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof logFont, &logFont, 0);
    ToDpi(logFont, dpi);
    return Cached(key, dpi, logFont);
}

void ReleaseFonts()
{
    Cache().clear();
}

}  // namespace ui
