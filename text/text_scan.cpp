#include "text/text_scan.h"

#include <cstring>

#include "text/ascii.h"

namespace textscan {
namespace {

constexpr unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}
constexpr unsigned char Fold(unsigned char c)
{
    return static_cast<unsigned char>(jv::AsciiLower(static_cast<char>(c)));
}

bool HasLetter(std::string_view s)
{
    for (char c : s) {
        if (jv::IsAsciiLetter(Byte(c)))
            return true;
    }
    return false;
}

bool EqualFolded(const char* a, const char* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (Fold(Byte(a[i])) != Fold(Byte(b[i])))
            return false;
    }
    return true;
}

// First offset >= from where the needle's bytes occur, scan points aside. memchr on the first byte
// beats memmem on most catalog needles and on the short pieces the keyword search scans, and
// behaves the same in every build.
std::size_t NextExact(std::string_view text, std::string_view needle, std::size_t from)
{
    const std::size_t n = needle.size();
    if (text.size() - from < n)
        return kNone;
    const char* const last = text.data() + (text.size() - n);  // last possible start
    const char* p = text.data() + from;
    while (p <= last) {
        p = static_cast<const char*>(std::memchr(p, needle[0], static_cast<std::size_t>(last - p) + 1));
        if (!p)
            return kNone;
        if (std::memcmp(p + 1, needle.data() + 1, n - 1) == 0)
            return static_cast<std::size_t>(p - text.data());
        ++p;
    }
    return kNone;
}

// As NextExact, with ASCII letters folded. A byte that is not a letter anchors a memchr; a needle
// made of letters only is compared position by position.
std::size_t NextFolded(std::string_view text, std::string_view needle, std::size_t from)
{
    const std::size_t n = needle.size();
    if (text.size() - from < n)
        return kNone;
    const std::size_t last = text.size() - n;
    std::size_t anchor = 0;
    while (anchor < n && jv::IsAsciiLetter(Byte(needle[anchor])))
        ++anchor;
    if (anchor == n) {
        const unsigned char first = Fold(Byte(needle[0]));
        for (std::size_t c = from; c <= last; ++c) {
            if (Fold(Byte(text[c])) == first && EqualFolded(text.data() + c, needle.data(), n))
                return c;
        }
        return kNone;
    }
    std::size_t c = from;
    while (c <= last) {
        const void* hit = std::memchr(text.data() + c + anchor, needle[anchor], last - c + 1);
        if (!hit)
            return kNone;
        c = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) - anchor;
        if (EqualFolded(text.data() + c, needle.data(), n))
            return c;
        ++c;
    }
    return kNone;
}

}  // namespace

std::size_t FindAt(std::string_view text, std::string_view needle, std::size_t from, bool ignoreCase)
{
    const bool folded = ignoreCase && HasLetter(needle);
    // `boundary` is always a scan point; candidates before it have been settled.
    std::size_t boundary = from;
    std::size_t pos = from;
    while (pos <= text.size()) {
        const std::size_t c = folded ? NextFolded(text, needle, pos) : NextExact(text, needle, pos);
        if (c == kNone)
            return kNone;
        // Every byte below 0x80 ends a character, so the scan points after the last such byte
        // before c (or after the boundary) follow at even distances through the run of high bytes.
        std::size_t j = c;
        while (j > boundary && Byte(text[j - 1]) >= 0x80)
            --j;
        if ((c - j) % 2 == 0)
            return c;
        // c is the second byte of a character, so the next character starts right after it.
        boundary = pos = c + 1;
    }
    return kNone;
}

}  // namespace textscan
