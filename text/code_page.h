// Code page 936 texts at the Windows boundary: every text the program shows or hands to a system
// component is converted here and given to the wide API, so the system's ANSI code page never
// matters.
#pragma once

#include <string>
#include <string_view>

namespace jv {

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view wide);

// Widen into a buffer of the caller's with room for text.size() units, which is always enough;
// returns the number of units written.
std::size_t WidenInto(std::string_view text, wchar_t* out);

}  // namespace jv
