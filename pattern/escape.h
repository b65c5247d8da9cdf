// Making markers safe inside a regular expression.
// Portable: no Windows headers.
#pragma once

#include <string>
#include <string_view>

// Backslash-escapes ? * + [ ] ( ) { } and nothing else: ".", "^", "$", "|" and a backslash keep
// their pattern meaning. Bytes inside a double-byte character are never escaped.
std::string EscapePattern(std::string_view marker);
