/*
 * Checks BatchTextBetween, which collects the text between a start and an end marker into a
 * TextArray and returns how many items it found, on each of two engines through the EngineTest
 * fixture. Table-driven cases go through Check and cover marker escaping, case, line breaks,
 * Chinese text, and the optional maximum length, prefix, suffix and kept markers. A generated-text
 * test compares the function with a plain byte walk. The last two tests check that a reused result
 * array is replaced and that the markers read the same after the call.
 */
#include "pattern/batch_text_between.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/pattern/regex_engines.h"

namespace {

using jv::pattern::test::EngineTest;
using std::nullopt;

// Every test runs on the system's component and on the built-in engine.
class BatchTextBetweenTest : public EngineTest { };
JV_INSTANTIATE_FOR_BOTH_ENGINES(BatchTextBetweenTest);

// Fields after expected default to nullopt or empty and are passed to BatchTextBetween as they
// are, so a case lists only the options it tests, in this order.
struct Case {
    const char* what;
    std::string text;
    std::string startMarker;
    std::string endMarker;
    TextArray expected;
    std::optional<int> maxLength = nullopt;
    std::string prefix = {};
    std::string suffix = {};
    std::optional<bool> keepStart = nullopt;
    std::optional<bool> keepEnd = nullopt;
};

void Check(const Case& c)
{
    SCOPED_TRACE(c.what);
    // Starting from a non-empty array shows that the function replaces the contents rather than
    // appending: a case expecting {} passes only if "left over" is gone.
    TextArray result = {"left over"};
    const int count = BatchTextBetween(c.text, c.startMarker, c.endMarker, result, c.maxLength, c.prefix, c.suffix,
                                       c.keepStart, c.keepEnd);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(count, static_cast<int>(result.size()));
}

// Wine's component never returns from a global "Execute" once a whole match is empty (for example
// with both markers empty, or a bare "|" in a marker), so no case here allows one.
TEST_P(BatchTextBetweenTest, Extraction)
{
    // Worked example, "sections": the first ">" (after a) pairs with the nearest "<", giving
    // "x(1)(2)"; the search resumes after that "<", and the ">" after b gives "y(3)". In "a bar
    // keeps its meaning", "a" alone matches at the start with an empty item, then "b1;" gives "1".
    const Case cases[] = {
        {"sections", "<a>x(1)(2)<b>y(3)<", ">", "<", {"x(1)(2)", "y(3)"}},
        {"line feed between markers", ">a\n<b>c<", ">", "<", {"c"}},
        {"CR LF between markers", ">a\r\n<b>c<\r\n>d<", ">", "<", {"c", "d"}},
        {"brackets are escaped", "a[b]c", "[", "]", {"b"}},
        {"all nine escaped characters", "?*+[](){}x?*+[](){}", "?*+[](){}", "?*+[](){}", {"x"}},
        {"markers ignore case", "XaY", "x", "y", {"a"}},
        {"dot is not escaped", "azb1>", "a.b", ">", {"1"}},
        {"a bar keeps its meaning: a|b(.*?);", "a|b1;", "a|b", ";", {"", "1"}},
        {"lazy: the first end marker", "[1]2]", "[", "]", {"1"}},
        {"empty items", "<><>", "<", ">", {"", ""}},
        {"matches do not overlap", "'a'b'", "'", "'", {"a"}},
        {"an end marker is not reused as a start marker", "<a>b<c>d<", ">", "<", {"b", "d"}},
        {"empty text", "", ">", "<", {}},
        {"no markers", "abc", ">", "<", {}},
        {"a lone backslash makes the pattern invalid", "\\x", "\\", "x", {}},
        {"catalog lines",
         "<工具箱>(101)_认识工具箱$(102)_移动&<br>\r\n<调色>(401)_曲线$<br>\r\n",
         ">",
         "<",
         {"(101)_认识工具箱$(102)_移动&", "(401)_曲线$"}},
        {"Chinese markers", "前【图层】中【蒙版】后", "【", "】", {"图层", "蒙版"}},
        // The second bytes of 箋 and 禰 are { and [; escaping them would break the characters.
        {"markers with bracket-like second bytes", "箋1禰箋二禰", "箋", "禰", {"1", "二"}},
        {"Chinese items from a mixed line", "<a>中文<b>English<", ">", "<", {"中文", "English"}},
    };
    for (const Case& c : cases)
        Check(c);
}

// An item longer than the maximum is dropped, not cut: in "[1][22][333]" at 2, "333" is gone. The
// maximum applies to the bare item, before prefix, suffix and markers are added. Kept markers are
// the given strings, not the matched ones, so "X1y" with "x" and "Y" yields "x1Y".
TEST_P(BatchTextBetweenTest, MaximumLengthPrefixSuffixAndMarkers)
{
    const Case cases[] = {
        {"maximum length", "[1][22][333]", "[", "]", {"1", "22"}, 2},
        {"maximum 0 is no maximum", "[1][22][333]", "[", "]", {"1", "22", "333"}, 0},
        {"maximum counts bytes", "[中][中文]", "[", "]", {"中"}, 3},
        {"negative maximum leaves everything out", "[1][22]", "[", "]", {}, -1},
        {"prefix and suffix", "[1][2]", "[", "]", {"P1S", "P2S"}, nullopt, "P", "S"},
        {"maximum before prefix and suffix", "[1][22]", "[", "]", {"P1S"}, 1, "P", "S"},
        {"start marker kept", "[1]", "[", "]", {"[P1S"}, nullopt, "P", "S", true},
        {"end marker kept", "[1]", "[", "]", {"P1S]"}, nullopt, "P", "S", false, true},
        {"both kept", "[1]", "[", "]", {"[P1S]"}, nullopt, "P", "S", true, true},
        {"both kept under a maximum: start marker only", "[1][22]", "[", "]", {"[P1S"}, 1, "P", "S", true, true},
        {"end marker kept under a maximum", "[1][22]", "[", "]", {"P1S]"}, 1, "P", "S", false, true},
        {"markers kept as given, not as matched", "X1y", "x", "Y", {"x1Y"}, nullopt, "", "", true, true},
        {"Chinese prefix and markers", "【图层】", "【", "】", {"【：图层】"}, nullopt, "：", "", true, true},
    };
    for (const Case& c : cases)
        Check(c);
}

// What the search expects of ">" and "<": each ">" that has a "<" after it on its line gives the
// bytes between them, and the next ">" is looked for after that "<". Neither byte can be the second
// byte of a code page 936 character, so a plain byte walk is exact.
TextArray SectionsByLineWalk(const std::string& text)
{
    TextArray sections;
    std::size_t pos = 0;
    while ((pos = text.find('>', pos)) != std::string::npos) {
        // Stopping at CR or LF as well as "<" means a ">" whose line ends first yields nothing;
        // the walk then moves one byte on, so a later ">" on the same line is still tried.
        // Example: ">a\r\n<b>c<" stops at the CR, then the ">" before "c" gives "c".
        const std::size_t end = text.find_first_of("<\r\n", pos + 1);
        if (end != std::string::npos && text[end] == '<') {
            sections.push_back(text.substr(pos + 1, end - pos - 1));
            // Resuming after the "<" keeps sections from overlapping, as in the case where an end
            // marker is not reused as a start.
            pos = end + 1;
        } else {
            pos += 1;
        }
    }
    return sections;
}

TEST_P(BatchTextBetweenTest, AgreesWithLineWalkOnGeneratedCatalogs)
{
    // A CR only ever comes in the "\r\n" piece, so the walk stopping at either byte of it gives
    // the same result.
    const char* const pieces[] = {">", "<", "(", ")_", "$", "&", "a", "B", "中", "文", "图层", "\r\n", " "};
    // A fixed seed makes every run build the same five texts.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    for (int round = 0; round < 5; ++round) {
        std::string text;
        for (int i = 0; i < 20000; ++i)
            text += pieces[pick(random)];
        const TextArray expected = SectionsByLineWalk(text);
        TextArray result;
        EXPECT_EQ(BatchTextBetween(text, ">", "<", result), static_cast<int>(expected.size()));
        EXPECT_EQ(result, expected) << "round " << round;
    }
}

TEST_P(BatchTextBetweenTest, ReusedResultArray)
{
    TextArray result;
    EXPECT_EQ(BatchTextBetween("[1][2][3]", "[", "]", result), 3);
    // The second call must drop the three earlier items, and an empty text must then leave the
    // array empty.
    EXPECT_EQ(BatchTextBetween("[4]", "[", "]", result), 1);
    EXPECT_EQ(result, TextArray{"4"});
    EXPECT_EQ(BatchTextBetween("", "[", "]", result), 0);
    EXPECT_TRUE(result.empty());
}

TEST_P(BatchTextBetweenTest, LeavesMarkersAlone)
{
    const std::string start = "[", end = "]";
    TextArray result;
    BatchTextBetween("[a]", start, end, result);
    EXPECT_EQ(start, "[");
    EXPECT_EQ(end, "]");
}

}  // namespace
