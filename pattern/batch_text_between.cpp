#include "pattern/batch_text_between.h"

#include <string>
#include <utility>

#include "pattern/escape.h"
#include "pattern/regex_object.h"

int BatchTextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker, TextArray& result,
                     std::optional<int> maxLength, std::string_view prefix, std::string_view suffix,
                     std::optional<bool> keepStartMarker, std::optional<bool> keepEndMarker)
{
    RegexObject regex;
    result.clear();

    const int limit = maxLength.value_or(0);
    const bool addStart = keepStartMarker.value_or(false);
    const bool addEnd = keepEndMarker.value_or(false) && (limit == 0 || !addStart);

    std::string pattern = EscapePattern(startMarker);
    pattern += "(.*?)";
    pattern += EscapePattern(endMarker);
    regex.Run(pattern, text);

    const int count = regex.MatchCount();
    result.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    const bool bare = !addStart && !addEnd && prefix.empty() && suffix.empty();
    for (int i = 1; i <= count; ++i) {
        std::string found = regex.SubMatchText(i, 1);
        if (limit != 0 && static_cast<long long>(found.size()) > limit)
            continue;
        if (bare) {
            result.push_back(std::move(found));  // as the keyword search asks: the text alone
            continue;
        }
        std::string item;
        item.reserve((addStart ? startMarker.size() : 0) + prefix.size() + found.size() + suffix.size() +
                     (addEnd ? endMarker.size() : 0));
        if (addStart)
            item += startMarker;
        item += prefix;
        item += found;
        item += suffix;
        if (addEnd)
            item += endMarker;
        result.push_back(std::move(item));
    }
    return static_cast<int>(result.size());
}
