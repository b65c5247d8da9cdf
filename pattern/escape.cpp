/*
 * Backslash-escapes the characters ? * + [ ] ( ) { } in a marker, using two passes of
 * replacements.
 */
#include "pattern/escape.h"

#include "text/text.h"

std::string EscapePattern(std::string_view marker)
{
    const std::string first = ReplaceFive(marker, std::nullopt, std::nullopt, std::nullopt, "?", "\\?", "*", "\\*", "+",
                                          "\\+", "[", "\\[", "]", "\\]");
    // The backslashes added by the first pass are not among these four characters, so nothing is
    // escaped twice.
    return ReplaceFive(first, std::nullopt, std::nullopt, std::nullopt, "(", "\\(", ")", "\\)", "{", "\\{", "}", "\\}");
}
