#include "text/code_page.h"

#include <windows.h>

#include <climits>

namespace jv {

namespace {

constexpr UINT kCodePage = 936;

}  // namespace

std::size_t WidenInto(std::string_view text, wchar_t* out)
{
    if (text.empty() || text.size() > INT_MAX)
        return 0;
    const int n = MultiByteToWideChar(kCodePage, 0, text.data(), int(text.size()), out, int(text.size()));
    return std::size_t(n > 0 ? n : 0);
}

std::wstring Widen(std::string_view text)
{
    // One byte of code page 936 gives at most one UTF-16 unit, so one pass is enough: measuring
    // first would cost as much again (the keyword search converts the whole catalog each time).
    std::wstring wide(text.size(), L'\0');
    wide.resize(WidenInto(text, wide.data()));
    return wide;
}

std::string Narrow(std::wstring_view wide)
{
    if (wide.empty() || wide.size() > INT_MAX / 2)
        return {};
    // One UTF-16 unit gives at most two bytes of code page 936, so one pass is enough.
    std::string text(wide.size() * 2, '\0');
    const int n = WideCharToMultiByte(kCodePage, 0, wide.data(), int(wide.size()), text.data(), int(text.size()),
                                      nullptr, nullptr);
    text.resize(std::size_t(n > 0 ? n : 0));
    return text;
}

}  // namespace jv
