// The system's own conversion between UTF-8 and code page 936, whole texts at once, one file per
// platform (gbk_iconv.cpp, gbk_windows.cpp); gbk.cpp checks what it gives. False when the system
// refuses the text, or has no such conversion.
#pragma once

#include <string>
#include <string_view>

namespace jv::gbk::system {

bool ToGbk(std::string_view utf8, std::string& out);
bool FromGbk(std::string_view text, std::string& out);

}  // namespace jv::gbk::system
