#pragma once

#include <string>
#include <string_view>

namespace catalogcheck {

// Code page 936 to UTF-8; a byte that does not decode is written as \xNN.
std::string GbkToUtf8(std::string_view gbk);

}  // namespace catalogcheck
