/*
 * Converts between code page 936 bytes and UTF-16 in two calls: one measures the result, one fills
 * a buffer of that size. Empty input, or a measure that fails, gives an empty string.
 */
#include "ui/text.h"

#include <windows.h>

namespace ui {

namespace {
constexpr UINT kCodePage = 936;
}

std::wstring Widen(std::string_view text)
{
    if (text.empty())
        return {};
    int n = MultiByteToWideChar(kCodePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(kCodePage, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

std::string Narrow(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    int n = WideCharToMultiByte(kCodePage, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(kCodePage, 0, wide.data(), int(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

}  // namespace ui
