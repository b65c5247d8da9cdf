// Text primitives over code page 936 byte texts.
//
// A text is a std::string of GBK bytes. Positions are 1-based byte positions, -1 when a search
// finds nothing. A byte of 0x80 or above starts a two-byte character, and searches step over
// such characters from where the scan began, so a match never starts on a second byte.
// Case folding, where asked for, touches ASCII letters only. Every function returns a new value
// and leaves its arguments alone; none fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using TextArray = std::vector<std::string>;

int FindText(std::string_view text, std::string_view needle, std::optional<int> start = {}, bool ignoreCase = false);
std::string TextLeft(std::string_view text, int count);
std::string TextRight(std::string_view text, int count);
std::string ReplaceSubtext(std::string_view text, std::string_view oldSubtext, std::string_view newSubtext = {},
                           std::optional<int> start = {}, std::optional<int> count = {}, bool caseSensitive = false);
// Applies up to five replacements in turn, each to the result of the one before, with
// ReplaceSubtext. `count` limits every pair separately and is passed on only when given; an omitted
// or 0 `start` means byte 1; `caseSensitive` defaults to false. An empty search text leaves the
// text as it is.
std::string ReplaceFive(std::string_view text, std::optional<int> count, std::optional<int> start,
                        std::optional<bool> caseSensitive, std::string_view search1, std::string_view replacement1,
                        std::string_view search2 = {}, std::string_view replacement2 = {},
                        std::string_view search3 = {}, std::string_view replacement3 = {},
                        std::string_view search4 = {}, std::string_view replacement4 = {},
                        std::string_view search5 = {}, std::string_view replacement5 = {});
TextArray SplitText(std::string_view text, std::string_view delimiter = ",", std::optional<int> maxPieces = {});
double ToNumber(std::string_view text);
std::string IntToText(std::int32_t value);
std::string RealToText(double value);
std::string BytesToText(const void* bytes, std::size_t count);
// The same for bytes already held in a string, cut in place rather than copied.
std::string BytesToText(std::string bytes);
// "#引号" in either marker stands for a double quote.
std::string TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                        std::optional<int> start = {}, bool caseSensitive = false);

// The same extraction as TextBetween, as a view into `text` (valid while `text` is), for readers
// that cut many regions out of one large document.
std::string_view TextBetweenView(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                                 std::optional<int> start = {}, bool caseSensitive = false);
