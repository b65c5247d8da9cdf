// ASCII case folding, the one the program and the tools use wherever they compare without regard
// to case: the 26 ASCII letters only, byte by byte; every other byte stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace jv {

constexpr bool IsAsciiLetter(unsigned char c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

constexpr char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

inline std::string AsciiLowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

}  // namespace jv
