// Making markers safe inside a regular expression, and the five-pair replacement it is built on.
// Portable: no Windows headers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Applies up to five replacements in turn, each to the result of the one before, with
// ReplaceSubtext (text/text.h). `count` limits every pair separately and is passed on only when
// given; an omitted or 0 `start` means byte 1; `caseSensitive` defaults to false. An empty search
// text leaves the text as it is.
std::string ReplaceFive(std::string_view text, std::optional<int> count, std::optional<int> start,
                        std::optional<bool> caseSensitive, std::string_view search1, std::string_view replacement1,
                        std::string_view search2 = {}, std::string_view replacement2 = {},
                        std::string_view search3 = {}, std::string_view replacement3 = {},
                        std::string_view search4 = {}, std::string_view replacement4 = {},
                        std::string_view search5 = {}, std::string_view replacement5 = {});

// Backslash-escapes ? * + [ ] ( ) { } and nothing else: ".", "^", "$", "|" and a backslash keep
// their pattern meaning. Bytes inside a double-byte character are never escaped.
std::string EscapePattern(std::string_view marker);
