#include "automation/code_page.h"

#include <windows.h>

#include <climits>

namespace jv {

namespace {

constexpr UINT kCodePage = 936;

}  // namespace

std::wstring Widen(std::string_view text)
{
    if (text.empty() || text.size() > INT_MAX)
        return {};
    const int size = int(text.size());
    const int n = MultiByteToWideChar(kCodePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(kCodePage, 0, text.data(), size, wide.data(), n);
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
