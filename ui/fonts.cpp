#include "ui/fonts.h"

#include <vector>

#include "ui/text.h"

namespace ui {

namespace {

struct CachedFont {
    FontSpec spec;
    HFONT font;
};

std::vector<CachedFont>& Cache()
{
    static std::vector<CachedFont> cache;
    return cache;
}

}  // namespace

HFONT GetFont(const FontSpec& spec)
{
    if (spec.height == 0 && !spec.bold && !spec.underline)
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (const CachedFont& cached : Cache())
        if (cached.spec == spec)
            return cached.font;
    LOGFONTW logFont{};
    if (spec.height == 0) {
        // The default GUI font, restyled.
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
    } else {
        // A negative height asks for the character height rather than the cell height.
        logFont.lfHeight = -spec.height;
        logFont.lfCharSet = DEFAULT_CHARSET;
        std::wstring face = Widen(kStyledFace);
        face.copy(logFont.lfFaceName, LF_FACESIZE - 1);
    }
    logFont.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
    logFont.lfUnderline = spec.underline;
    HFONT font = CreateFontIndirectW(&logFont);
    Cache().push_back({spec, font});
    return font;
}

void ReleaseFonts()
{
    for (const CachedFont& cached : Cache())
        DeleteObject(cached.font);
    Cache().clear();
}

}  // namespace ui
