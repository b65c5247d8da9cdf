// Code page 936 <-> UTF-8 through the system's conversion (the Windows builds).
#include "text/gbk_system.h"

#include <windows.h>

#include <climits>

namespace jv::gbk::system {

namespace {

constexpr UINT kGbk = 936;

bool Convert(UINT from, UINT to, std::string_view in, std::string& out)
{
    out.clear();
    if (in.empty())
        return true;
    if (in.size() > INT_MAX / 4)
        return false;
    // Each byte of UTF-8 or code page 936 gives at most one UTF-16 unit.
    std::wstring wide(in.size(), L'\0');
    const int units =
        MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), int(in.size()), wide.data(), int(wide.size()));
    if (units <= 0)
        return false;
    // One UTF-16 unit gives at most three bytes of UTF-8 or two of code page 936, so four per unit
    // is enough. The INT_MAX / 4 check keeps this size within int.
    out.resize(std::size_t(units) * 4);
    BOOL usedDefault = FALSE;
    // Code page 936 must not fall back to a look-alike or to "?".
    const DWORD flags = to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int n = WideCharToMultiByte(to, flags, wide.data(), units, out.data(), int(out.size()), nullptr,
                                      to == CP_UTF8 ? nullptr : &usedDefault);
    if (n <= 0 || usedDefault)
        return false;
    out.resize(std::size_t(n));
    return true;
}

}  // namespace

bool ToGbk(std::string_view utf8, std::string& out)
{
    return Convert(CP_UTF8, kGbk, utf8, out);
}

bool FromGbk(std::string_view text, std::string& out)
{
    return Convert(kGbk, CP_UTF8, text, out);
}

}  // namespace jv::gbk::system
