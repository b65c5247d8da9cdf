// Code page 936 texts at the Windows boundary: every text the program shows is converted here
// and handed to the wide API, so the system's ANSI code page never matters.
#pragma once

#include <string>
#include <string_view>

namespace ui {

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view wide);

}  // namespace ui
