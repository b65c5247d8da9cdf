#include "pattern/escape.h"

#include "text/text.h"

std::string ReplaceFive(std::string_view text, std::optional<int> count, std::optional<int> start,
                        std::optional<bool> caseSensitive, std::string_view search1, std::string_view replacement1,
                        std::string_view search2, std::string_view replacement2, std::string_view search3,
                        std::string_view replacement3, std::string_view search4, std::string_view replacement4,
                        std::string_view search5, std::string_view replacement5)
{
    const int from = (start && *start != 0) ? *start : 1;
    const bool exact = caseSensitive.value_or(false);
    const std::string_view pairs[5][2] = {{search1, replacement1},
                                          {search2, replacement2},
                                          {search3, replacement3},
                                          {search4, replacement4},
                                          {search5, replacement5}};
    std::string result(text);
    for (const auto& pair : pairs)
        result = ReplaceSubtext(result, pair[0], pair[1], from, count, exact);
    return result;
}

std::string EscapePattern(std::string_view marker)
{
    const std::string first = ReplaceFive(marker, std::nullopt, std::nullopt, std::nullopt, "?", "\\?", "*", "\\*", "+",
                                          "\\+", "[", "\\[", "]", "\\]");
    return ReplaceFive(first, std::nullopt, std::nullopt, std::nullopt, "(", "\\(", ")", "\\)", "{", "\\{", "}", "\\}");
}
