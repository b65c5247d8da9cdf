// Every text between a start marker and the next end marker, in one pass of the system's
// regular-expression component. Markers are escaped (EscapePattern) and joined by a lazy capture,
// so an item ends at the first end marker after its start marker, never spans a line feed, and
// matches do not overlap. ASCII letters in markers match either case.
#pragma once

#include <optional>
#include <string_view>

#include "text/text.h"

// Fills `result` (emptied first) and returns its number of items. Each item is prefix, the text
// found, suffix; then, on request, the start marker before it and the end marker after it. Items
// longer than `maxLength` bytes are left out when it is not 0. With a maximum length in force and
// both markers requested, only the start marker is added. A missing component or an invalid
// pattern gives no items.
int BatchTextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker, TextArray& result,
                     std::optional<int> maxLength = {}, std::string_view prefix = {}, std::string_view suffix = {},
                     std::optional<bool> keepStartMarker = {}, std::optional<bool> keepEndMarker = {});
