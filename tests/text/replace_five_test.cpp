/*
 * Table test of ReplaceFive, which takes up to five search/replacement pairs with a shared count,
 * start and case flag. Apply pads the pairs to ten strings with empty ones, and a pair with an
 * empty search is skipped. The cases cover count, start, case sensitivity, pairs chained one after
 * another, and second bytes of two-byte characters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/text.h"

namespace {

using std::nullopt;

// pairs holds at most ten strings, because Apply copies them into a fixed array of ten. Absent
// options are passed to ReplaceFive as nullopt.
struct FiveCase {
    const char* what;
    std::string text;
    std::optional<int> count;
    std::optional<int> start;
    std::optional<bool> caseSensitive;
    std::vector<std::string> pairs;  // search, replacement, search, replacement...
    std::string expected;
};

std::string Apply(const FiveCase& c)
{
    std::string p[10];
    for (std::size_t i = 0; i < c.pairs.size(); ++i)
        p[i] = c.pairs[i];
    return ReplaceFive(c.text, c.count, c.start, c.caseSensitive, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8],
                       p[9]);
}

TEST(ReplaceFive, Cases)
{
    // The count applies to each pair separately: on "abcabc" with count 1, a→x and b→y each
    // replace their first match, giving "xycabc". Start 4 leaves "abc" untouched and changes only
    // the second half. In "\xB0AA", 0xB0 takes the first A as its second byte, so only the last A
    // is replaced.
    const FiveCase cases[] = {
        {"count limits each pair", "abcabc", 1, nullopt, nullopt, {"a", "x", "b", "y"}, "xycabc"},
        {"no count: every occurrence", "abcabc", nullopt, nullopt, nullopt, {"a", "x", "b", "y"}, "xycxyc"},
        {"count 0 replaces nothing", "abcabc", 0, nullopt, nullopt, {"a", "x"}, "abcabc"},
        {"negative count: every occurrence", "abcabc", -3, nullopt, nullopt, {"a", "x"}, "xbcxbc"},
        {"count 2", "aaaa", 2, nullopt, nullopt, {"a", "b"}, "bbaa"},
        {"start position", "abcabc", nullopt, 4, nullopt, {"a", "x", "c", "z"}, "abcxbz"},
        {"start 0 is byte 1", "abcabc", nullopt, 0, nullopt, {"a", "x"}, "xbcxbc"},
        {"negative start is byte 1", "abcabc", nullopt, -5, nullopt, {"a", "x"}, "xbcxbc"},
        {"start past the end", "abc", nullopt, 4, nullopt, {"c", "x"}, "abc"},
        {"ignores case by default", "AbA", nullopt, nullopt, nullopt, {"a", "x"}, "xbx"},
        {"case-sensitive false", "AbA", nullopt, nullopt, false, {"a", "x"}, "xbx"},
        {"case-sensitive", "AbAa", nullopt, nullopt, true, {"a", "x"}, "AbAx"},
        {"each pair sees the one before",
         "a",
         nullopt,
         nullopt,
         nullopt,
         {"a", "b", "b", "c", "c", "d", "d", "e", "e", "f"},
         "f"},
        {"empty search skips its pair", "abc", nullopt, nullopt, nullopt, {"", "x", "b", "y"}, "ayc"},
        {"empty replacement deletes", "a-b-c", nullopt, nullopt, nullopt, {"-", ""}, "abc"},
        {"fifth pair only", "abc", nullopt, nullopt, nullopt, {"", "", "", "", "", "", "", "", "c", "Z"}, "abZ"},
        {"empty text", "", 1, 1, true, {"a", "x"}, ""},
        {"second byte of a character is skipped",
         "\xB0"
         "AA",
         nullopt,
         nullopt,
         nullopt,
         {"A", "x"},
         "\xB0"
         "Ax"},
        {"Chinese search and replacement", "旧版旧版", 1, nullopt, nullopt, {"旧", "新"}, "新版旧版"},
    };
    for (const FiveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Apply returns the text after all pairs have run, and the whole string is compared.
        EXPECT_EQ(Apply(c), c.expected);
    }
}

}  // namespace
