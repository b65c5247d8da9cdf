/*
 * Tests the text.h operations on code page 936 text: fixed cases for each function, plus a random
 * comparison of the searching operations with the reference byte walks. Positions are 1-based and
 * -1 means not found. A byte at or above 0x80 starts a two-byte character, and its second byte
 * never starts a match.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/text/reference_text.h"

namespace {

using namespace std::string_literals;
using std::nullopt;

// start is 1-based and nullopt means byte 1; expected is a 1-based position or -1.
struct FindCase {
    std::string text;
    std::string needle;
    std::optional<int> start;
    bool ignoreCase;
    int expected;
};

TEST(FindText, Cases)
{
    // Tracing "\xB0\xB0A" with needle "\xB0A": the scan compares at 1, sees B0 B0, then steps two
    // bytes to 3, where too little text is left. Position 2 is never tried, so the answer is -1.
    // "\xC1a" fails the same way: its 'a' is a second byte.
    const FindCase cases[] = {
        {"abc", "", nullopt, false, 1},
        {"", "", nullopt, false, -1},
        {"abc", "", 3, false, 1},  // an empty needle reports 1 wherever the scan begins
        {"abc", "", 4, false, -1},
        {"xabcx", "ABC", nullopt, true, 2},
        {"xabcx", "ABC", nullopt, false, -1},
        {"\xB0"
         "AA",
         "A", nullopt, false, 3},  // position 2 is a second byte
        {"\xB0"
         "AA",
         "A", 2, false, 2},  // ...unless the scan begins there
        {"abcabc", "abc", 0, false, 1},
        {"abcabc", "abc", -7, false, 1},
        {"abcabc", "abc", 2, false, 4},
        {"abc", "c", 4, false, -1},
        {"abc", "abcd", nullopt, false, -1},
        {"ab\xB0", "\xB0", nullopt, false, 3},  // a lone lead byte at the end still matches
        {"\xB0\xB0\xB0\xB0\xB0", "\xB0\xB0", 2, false, 2},
        {"\xB0\xB0"
         "A",
         "\xB0"
         "A",
         nullopt, false, -1},  // the scan visits 1 and 3 only
        {"\xB0\xB0"
         "A\xB0"
         "A",
         "\xB0"
         "A",
         nullopt, false, 4},
        {"最新资源", "新", nullopt, false, 3},
        // "资" is B0 D7 and "源" D4 B4; D7 D4 straddles them and must not match.
        {"资源", "\xD7\xD4", nullopt, false, -1},
        {"<Abc>x<", "<aBC>", nullopt, true, 1},
        {"a[B]", "[b]", nullopt, true, 2},
        {"xyz", "Y", nullopt, true, 2},  // a needle of letters only
        {"\xC1"
         "a",
         "A", nullopt, true, -1},  // folding applies to the second byte too, yet it is skipped
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "text=\"" << c.text << "\" needle=\"" << c.needle << "\"");
        EXPECT_EQ(FindText(c.text, c.needle, c.start, c.ignoreCase), c.expected);
    }
}

// Random texts over a small alphabet rich in lead bytes, letters and the catalog's markers agree
// with the plain walk; this is what keeps the memchr/memmem resynchronisation honest.
TEST(FindText, AgreesWithByteWalk)
{
    // Includes four bytes of 0x80 or more, so random texts often have runs of lead bytes or end in
    // a lone one.
    const char alphabet[] = {'a', 'A', 'b', '(', '_', '\xB0', '\xC1', '\x80', '\xFF', '$'};
    // A fixed seed makes any failure repeat on the next run.
    std::mt19937 random(12345);
    const auto randomText = [&](std::size_t maxLength) {
        // The length is drawn from 0 to maxLength inclusive, so empty texts and needles occur.
        std::string s(random() % (maxLength + 1), ' ');
        for (char& c : s)
            c = alphabet[random() % sizeof alphabet];
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string text = randomText(40);
        const std::string needle = randomText(4);
        // Every third round has no start. The others draw a start from -2 to 42, which covers
        // values below 1 as well as values past a 40-byte text.
        const std::optional<int> start = round % 3 ? std::optional<int>(int(random() % 45) - 2) : nullopt;
        const bool ignoreCase = round % 2;
        ASSERT_EQ(FindText(text, needle, start, ignoreCase), reference::FindText(text, needle, start, ignoreCase))
            << "text=" << testing::PrintToString(text) << " needle=" << testing::PrintToString(needle);
        // Every fifth round has no count; the others use -1 to 2, covering "all", "none" and small
        // limits.
        const std::optional<int> count = round % 5 ? std::optional<int>(int(random() % 4) - 1) : nullopt;
        // caseSensitive is !ignoreCase, so the replacement uses the same case rule as the search
        // before it.
        ASSERT_EQ(ReplaceSubtext(text, needle, "#", start, count, !ignoreCase),
                  reference::ReplaceSubtext(text, needle, "#", start, count, !ignoreCase))
            << "text=" << testing::PrintToString(text) << " old=" << testing::PrintToString(needle);
        // maxPieces is set only in every fourth round, drawn from -1 to 2.
        const std::optional<int> maxPieces = round % 4 ? nullopt : std::optional<int>(int(random() % 4) - 1);
        ASSERT_EQ(SplitText(text, needle, maxPieces), reference::SplitText(text, needle, maxPieces))
            << "text=" << testing::PrintToString(text) << " delimiter=" << testing::PrintToString(needle);
    }
}

TEST(TextLeftRight, ClipCounts)
{
    EXPECT_EQ(TextLeft("abc", 5), "abc");
    EXPECT_EQ(TextLeft("abc", 2), "ab");
    EXPECT_EQ(TextLeft("abc", 0), "");
    EXPECT_EQ(TextLeft("abc", -1), "");
    EXPECT_EQ(TextRight("abc", 0), "");
    EXPECT_EQ(TextRight("abc", 2), "bc");
    EXPECT_EQ(TextRight("abc", 9), "abc");
    // 官方 is B9 D9 B7 BD, so a left clip of 3 bytes keeps half of the second character.
    EXPECT_EQ(TextLeft("官方", 3), "\xB9\xD9\xB7");  // cuts by bytes
}

TEST(ReplaceSubtext, Cases)
{
    EXPECT_EQ(ReplaceSubtext("x#引号y#引号", "#引号", "\"", nullopt, nullopt, true), "x\"y\"");
    EXPECT_EQ(ReplaceSubtext("aAaA", "a", "b"), "bbbb");  // case-insensitive by default
    EXPECT_EQ(ReplaceSubtext("aAaA", "a", "b", nullopt, nullopt, true), "bAbA");
    EXPECT_EQ(ReplaceSubtext("abcabc", "a", "x", nullopt, 1), "xbcabc");
    EXPECT_EQ(ReplaceSubtext("abcabc", "a", "x", nullopt, -1), "xbcxbc");
    EXPECT_EQ(ReplaceSubtext("abcabc", "a", "x", nullopt, 0), "abcabc");
    // Start 2 leaves the first "a" untouched, and the bytes before the start are kept.
    EXPECT_EQ(ReplaceSubtext("abcabc", "a", "x", 2), "abcxbc");
    EXPECT_EQ(ReplaceSubtext("abc", "a", "x", 4), "abc");
    EXPECT_EQ(ReplaceSubtext("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceSubtext("", "a", "x"), "");
    // "aaa" is replaced at byte 1 and the scan resumes at byte 3, so the middle "a" is never the
    // start of a match.
    EXPECT_EQ(ReplaceSubtext("aaa", "aa", "b"), "ba");  // no overlaps
    EXPECT_EQ(ReplaceSubtext("abc", "b"), "ac");        // new subtext omitted
    EXPECT_EQ(ReplaceSubtext("\xB0"
                             "AA",
                             "A", "x"),
              "\xB0"
              "Ax");
}

TEST(SplitText, Cases)
{
    // Doubled delimiters give an empty middle piece; the trailing one gives no empty final piece.
    EXPECT_EQ(SplitText("a||b|", "|"), (TextArray{"a", "", "b"}));
    EXPECT_EQ(SplitText("|", "|"), (TextArray{""}));
    EXPECT_EQ(SplitText("", "|"), TextArray{});
    // A leading delimiter gives an empty first piece.
    EXPECT_EQ(SplitText("(a(b(", "("), (TextArray{"", "a", "b"}));
    EXPECT_EQ(SplitText("a,b"), (TextArray{"a", "b"}));  // default delimiter ","
    EXPECT_EQ(SplitText("a,b", ""), (TextArray{"a,b"}));
    // The piece limit drops the remainder "c" instead of keeping it as a final piece.
    EXPECT_EQ(SplitText("a,b,c", ",", 2), (TextArray{"a", "b"}));
    EXPECT_EQ(SplitText("a,b,c", ",", 0), TextArray{});
    EXPECT_EQ(SplitText("a,b,c", ",", -3), TextArray{});
    EXPECT_EQ(SplitText("aXbxc", "x"), (TextArray{"aXb", "c"}));  // exact comparison
    // "计算" is BC C6 CB E3: a delimiter byte inside a character does not split it.
    EXPECT_EQ(SplitText("计算", "\xC6"), (TextArray{"计算"}));
    // The lone lead byte ends the scan, yet it is still kept as the last piece.
    EXPECT_EQ(SplitText("a|\xB0", "|"), (TextArray{"a", "\xB0"}));
}

TEST(ToNumber, Cases)
{
    // Leading whitespace, including the full-width space A1 A1, is skipped. Full-width digits,
    // signs, points and exponents read like ASCII ones. Reading stops at the first character that
    // cannot continue a number, and an exponent without digits is ignored. Hex, inf and nan give
    // 0. Overflow gives ±infinity and underflow gives 0.
    const std::pair<std::string, double> cases[] = {
        {"Beta", 0},
        {"1.2", 1.2},
        {" 2", 2},
        {"2.0\n", 2},
        {"2\r\n", 2},
        {"\t\v\f\r 7x", 7},
        {"１．５", 1.5},
        {"\xA1\xA1"
         "3",
         3},  // full-width space
        {"－４", -4},
        {"", 0},
        {"+.5", 0.5},
        {"5.", 5},
        {".", 0},
        {"-", 0},
        {"1e3", 1000},
        {"1E-2", 0.01},
        {"1e", 1},
        {"1e+", 1},
        {"2ｅ２", 200},
        {"0x10", 0},
        {"inf", 0},
        {"nan", 0},
        {"00012", 12},
        {"1,5", 1},
        {"0.00000005", 0.00000005},
        {"1e400", std::numeric_limits<double>::infinity()},
        {"-1e400", -std::numeric_limits<double>::infinity()},
        {"1e-400", 0},
        {"0.000e999999", 0},
        {"12345678901234567890", 12345678901234567890.0},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // EXPECT_EQ compares doubles exactly, so "1.2" must produce the same double as the literal
        // 1.2.
        EXPECT_EQ(ToNumber(text), expected);
    }
}

TEST(IntAndRealToText, Formats)
{
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(-42), "-42");
    EXPECT_EQ(IntToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
    EXPECT_EQ(RealToText(3.0), "3");
    EXPECT_EQ(RealToText(1.2), "1.2");
    EXPECT_EQ(RealToText(-0.5), "-0.5");
    // Every expectation here matches printf's %.13g: 13 significant digits, trailing zeros
    // dropped, and exponent form only for 1e20 and 1e-5.
    EXPECT_EQ(RealToText(1.0 / 3), "0.3333333333333");
    EXPECT_EQ(RealToText(1e20), "1e+20");
    EXPECT_EQ(RealToText(1e-5), "1e-05");
    EXPECT_EQ(RealToText(123456789012.0), "123456789012");
}

TEST(BytesToText, StopsAtZero)
{
    const char bytes[] = {'A', 0, 'B'};
    // Reading stops at the first zero byte, even though the length given is 3.
    EXPECT_EQ(BytesToText(bytes, 3), "A");
    EXPECT_EQ(BytesToText(bytes + 2, 1), "B");
    // A null pointer gives empty text whatever length is passed.
    EXPECT_EQ(BytesToText(nullptr, 5), "");
    EXPECT_EQ(BytesToText(bytes, 0), "");
    EXPECT_EQ(BytesToText(std::string(bytes, 3)), "A");
    EXPECT_EQ(BytesToText(std::string("B")), "B");
    EXPECT_EQ(BytesToText(std::string()), "");
}

// start is 1-based or nullopt. caseSensitive false folds ASCII letters in both markers.
struct BetweenCase {
    std::string text;
    std::string startMarker;
    std::string endMarker;
    std::optional<int> start;
    bool caseSensitive;
    std::string expected;
};

TEST(TextBetween, Cases)
{
    // The end marker is searched only after the start marker. With start 3, "xx[a]bc]" finds "["
    // at 3. The end search then runs on the remainder "a]bc]", also from position 3. That skips
    // "a]" and finds "]" at 5, giving "a]bc". In "ab)_c" with start 2, the empty start marker
    // matches at 1, and ")_" is found at 3 of the remainder, giving "ab".
    const BetweenCase cases[] = {
        {"a[b]c", "[", "]", nullopt, false, "b"},
        {"a[b", "[", "]", nullopt, false, ""},
        {"abc)_d", "", ")_", nullopt, false, "abc"},
        {"abc", "a", "", nullopt, false, ""},
        {"", "", "x", nullopt, false, ""},
        {"<Abc>x<", "<abc>", "<", nullopt, false, "x"},
        {"<Abc>x<", "<abc>", "<", nullopt, true, ""},
        {"k=\"v\"", "k=#引号", "#引号", nullopt, false, "v"},
        {"a]b[c]d", "[", "]", nullopt, false, "c"},  // the end marker is looked for after the start
        {"[]", "[", "]", nullopt, false, ""},
        {"x[", "[", "]", nullopt, false, ""},
        {"=最新资源=(1)_a$=最新资源=", "=最新资源=", "=最新资源=", nullopt, false, "(1)_a$"},
        {"=最新资源=(1)_a$", "=最新资源=", "=最新资源=", nullopt, false, ""},
        // The start position applies to both searches, the second one inside the remainder.
        {"[a][bcd]", "[", "]", 3, false, "bcd"},
        {"[abc]", "[", "]", 3, false, ""},
        {"xx[a]bc]", "[", "]", 3, false, "a]bc"},
        // An empty start marker matches at 1 wherever the scan begins.
        {"ab)_c", "", ")_", 2, false, "ab"},
    };
    for (const BetweenCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "text=\"" << c.text << "\" markers \"" << c.startMarker << "\" \""
                                        << c.endMarker << "\"");
        EXPECT_EQ(TextBetween(c.text, c.startMarker, c.endMarker, c.start, c.caseSensitive), c.expected);
        // The view form must return the same text as the copying form for every case.
        EXPECT_EQ(TextBetweenView(c.text, c.startMarker, c.endMarker, c.start, c.caseSensitive), c.expected);
    }
}

}  // namespace
