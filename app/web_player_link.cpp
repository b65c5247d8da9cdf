#include "app/web_player_link.h"

#include <windows.h>

namespace app {

namespace {

bool Unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

bool LeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

bool TrailByte(unsigned char c)
{
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

// One character of code page 936 (one or two bytes) as UTF-16, or U+FFFD when it is not one.
void AppendCharacter(std::string_view unit, std::wstring& wide)
{
    wchar_t out[2];
    const int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, unit.data(), int(unit.size()), out, 2);
    if (n > 0)
        wide.append(out, std::size_t(n));
    else
        wide.push_back(L'\xFFFD');
}

}  // namespace

std::string PercentEncode(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if (Unreserved(c)) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

std::string Utf8FromText(std::string_view text)
{
    // Character by character, so that a bad pair costs one replacement character and never the
    // byte after it (an ASCII byte after a lead byte is read on its own).
    std::wstring wide;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            wide.push_back(wchar_t(c));
            ++i;
        } else if (LeadByte(c) && i + 1 < text.size() && TrailByte(static_cast<unsigned char>(text[i + 1]))) {
            AppendCharacter(text.substr(i, 2), wide);
            i += 2;
        } else {
            AppendCharacter(text.substr(i, 1), wide);
            ++i;
        }
    }
    if (wide.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::string WebPlayerLink(std::string_view page, std::string_view playAddress)
{
    return std::string(page) + "?movie=" + PercentEncode(Utf8FromText(playAddress));
}

}  // namespace app
