#include "ui/fonts.h"

#include <vector>

#include "automation/code_page.h"

namespace ui {

namespace {

struct CachedFont {
    FontSpec layout;
    HFONT font;
};

std::vector<CachedFont>& Cache()
{
    static std::vector<CachedFont> cache;
    return cache;
}

}  // namespace

HFONT GetFont(const FontSpec& layout)
{
    if (layout.height == 0 && !layout.bold && !layout.underline)
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (const CachedFont& cached : Cache())
        if (cached.layout == layout)
            return cached.font;
    LOGFONTW logFont{};
    if (layout.height == 0) {
        // The default GUI font, restyled.
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
    } else {
        // A negative height asks for the character height rather than the cell height.
        logFont.lfHeight = -layout.height;
        logFont.lfCharSet = DEFAULT_CHARSET;
        std::wstring face = jv::Widen(kStyledFace);
        face.copy(logFont.lfFaceName, LF_FACESIZE - 1);
    }
    logFont.lfWeight = layout.bold ? FW_BOLD : FW_NORMAL;
    logFont.lfUnderline = layout.underline;
    HFONT font = CreateFontIndirectW(&logFont);
    Cache().push_back({layout, font});
    return font;
}

void ReleaseFonts()
{
    for (const CachedFont& cached : Cache())
        DeleteObject(cached.font);
    Cache().clear();
}

}  // namespace ui
