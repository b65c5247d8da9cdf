#include "pattern/regex_object.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "tests/pattern/regex_engines.h"

namespace {

using jv::pattern::test::EngineTest;
using std::nullopt;

// Every test runs on the system's component and on the built-in engine.
class RegexObjectTest : public EngineTest { };
JV_INSTANTIATE_FOR_BOTH_ENGINES(RegexObjectTest);

TEST_P(RegexObjectTest, NewInstanceIsEmpty)
{
    RegexObject regex;
    EXPECT_EQ(regex.GetPattern(), "");
    EXPECT_EQ(regex.MatchCount(), 0);
    EXPECT_EQ(regex.SubMatchCount(), 0);
    EXPECT_EQ(regex.MatchText(1), "");
    EXPECT_EQ(regex.SubMatchText(1, 1), "");
    EXPECT_EQ(regex.ReplaceMatches("x"), "");
    int position = 7;
    regex.MatchText(1, &position);
    EXPECT_EQ(position, -2);  // nothing to search in
}

TEST_P(RegexObjectTest, DefaultRunIgnoresCase)
{
    RegexObject regex;
    ASSERT_TRUE(regex.Run("a(b)", "xabyAB"));
    EXPECT_EQ(regex.MatchCount(), 2);
    EXPECT_EQ(regex.MatchText(1), "ab");
    EXPECT_EQ(regex.MatchText(2), "AB");
    EXPECT_EQ(regex.SubMatchText(1, 1), "b");
    EXPECT_EQ(regex.SubMatchText(2, 1), "B");
    EXPECT_EQ(regex.SubMatchCount(), 1);
    EXPECT_EQ(regex.GetPattern(), "a(b)");
    EXPECT_EQ(regex.ReplaceMatches("[$1]"), "x[b]y[B]");
}

TEST_P(RegexObjectTest, Options)
{
    struct Case {
        const char* what;
        const char* pattern;
        const char* subject;
        std::optional<bool> caseSensitive, multiLine, global;
        int expected;
    };
    const Case cases[] = {
        {"case-sensitive", "a(b)", "xabyAB", true, nullopt, nullopt, 1},
        {"case-sensitive false", "a(b)", "xabyAB", false, nullopt, nullopt, 2},
        {"multi-line by default", "^b$", "a\nb\nb", nullopt, nullopt, nullopt, 2},
        {"multi-line off", "^b$", "a\nb\nb", nullopt, false, nullopt, 0},
        {"not global", "a", "aaa", nullopt, nullopt, false, 1},
        {"no match", "q", "xabyAB", nullopt, nullopt, nullopt, 0},
        {"empty subject", "a", "", nullopt, nullopt, nullopt, 0},
        {"dot stops at a line feed", "a.b", "a\nb", nullopt, nullopt, nullopt, 0},
        {"lazy capture", "<(.*?)>", "<1><2>", nullopt, nullopt, nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegexObject regex;
        EXPECT_TRUE(regex.Run(c.pattern, c.subject, c.caseSensitive, c.multiLine, c.global));
        EXPECT_EQ(regex.MatchCount(), c.expected);
    }
}

TEST_P(RegexObjectTest, InvalidPatternRunsToNothing)
{
    RegexObject regex;
    ASSERT_TRUE(regex.Run("a(b)", "ab"));
    EXPECT_FALSE(regex.Run("(", "ab("));
    EXPECT_EQ(regex.MatchCount(), 0);
    EXPECT_EQ(regex.SubMatchCount(), 0);
    EXPECT_EQ(regex.MatchText(1), "");
    EXPECT_EQ(regex.SubMatchText(1, 1), "");
    // The failed run still replaced the component and the subject.
    EXPECT_EQ(regex.GetPattern(), "(");
}

TEST_P(RegexObjectTest, OutOfRangeItemsAreEmpty)
{
    RegexObject regex;
    ASSERT_TRUE(regex.Run("a(b)|(c)", "ab ab"));
    ASSERT_EQ(regex.MatchCount(), 2);
    for (int n : {3, 0, -1, INT_MIN, INT_MAX}) {
        EXPECT_EQ(regex.MatchText(n), "") << n;
        EXPECT_EQ(regex.SubMatchText(n, 1), "") << n;
    }
    for (int k : {3, 0, -1, INT_MIN})
        EXPECT_EQ(regex.SubMatchText(1, k), "") << k;
    // A group that took no part in the match.
    EXPECT_EQ(regex.SubMatchText(1, 2), "");
    EXPECT_EQ(regex.SubMatchCount(), 2);
}

// Positions: the first occurrence of the found text from byte FirstIndex on (1-based), less one.
// IgnoreCase reads back as "-1" or "0", and the search folds case only for "0".
TEST_P(RegexObjectTest, Positions)
{
    struct Case {
        const char* what;
        const char* pattern;
        const char* subject;
        bool caseSensitive;
        int n, k;  // k == 0: the match itself
        const char* text;
        int position;
    };
    const Case cases[] = {
        {"plain", "ab", "xxab", false, 1, 0, "ab", 2},
        {"at the start", "ab", "abxx", false, 1, 0, "ab", 0},
        {"second match", "ab", "ab-ab", false, 2, 0, "ab", 3},
        {"same text one byte earlier", "a", "aa", false, 2, 0, "a", 0},
        {"exact search when the run ignored case", "a", "Aa", false, 2, 0, "a", 1},
        {"folded search when the run was case-sensitive", "aa", "Aaa", true, 1, 0, "aa", 0},
        {"sub-match: first occurrence from the match", "x(b)", "abxb", false, 1, 1, "b", 1},
        {"sub-match at its own offset", "x(b)", "xxb", false, 1, 1, "b", 2},
        {"empty text is found at once", "x(y?)", "aaxb", false, 1, 1, "", 0},
        // FirstIndex counts UTF-16 units (2 here) but the subject is searched in bytes from byte 2,
        // the second byte of 中, which puts the scan out of step with the characters.
        {"double-byte subject", "ab", "中文ab", false, 1, 0, "ab", -2},
        {"double-byte subject, found", "b", "中bb", false, 1, 0, "b", 2},
        {"no such match: empty text from FirstIndex 0", "ab", "xxab", false, 2, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegexObject regex;
        ASSERT_TRUE(regex.Run(c.pattern, c.subject, c.caseSensitive));
        int position = 99;
        const std::string text = c.k ? regex.SubMatchText(c.n, c.k, &position) : regex.MatchText(c.n, &position);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(position, c.position);
    }
}

TEST_P(RegexObjectTest, LaterRunReplacesEverything)
{
    RegexObject regex;
    ASSERT_TRUE(regex.Run("a(b)", "abab"));
    ASSERT_EQ(regex.MatchCount(), 2);
    ASSERT_TRUE(regex.Run("(c)", "xcx", true));
    EXPECT_EQ(regex.MatchCount(), 1);
    EXPECT_EQ(regex.SubMatchText(1, 1), "c");
    EXPECT_EQ(regex.GetPattern(), "(c)");
    EXPECT_EQ(regex.ReplaceMatches("-"), "x-x");
}

TEST_P(RegexObjectTest, ChineseSubjectAndPattern)
{
    RegexObject regex;
    ASSERT_TRUE(regex.Run("图(层|像)", "前图层后图像，图"));
    ASSERT_EQ(regex.MatchCount(), 2);
    EXPECT_EQ(regex.MatchText(1), "图层");
    EXPECT_EQ(regex.SubMatchText(2, 1), "像");
    EXPECT_EQ(regex.GetPattern(), "图(层|像)");
    EXPECT_EQ(regex.ReplaceMatches("蒙版"), "前蒙版后蒙版，图");
}

TEST_P(RegexObjectTest, CopyFromSharesTheLastRun)
{
    RegexObject original;
    ASSERT_TRUE(original.Run("a(b)", "xabyAB"));
    RegexObject copy;
    copy.CopyFrom(original);
    copy.CopyFrom(copy);
    EXPECT_EQ(copy.MatchCount(), 2);
    EXPECT_EQ(copy.SubMatchText(2, 1), "B");
    EXPECT_EQ(copy.ReplaceMatches("_"), "x_y_");

    // A later run of either leaves the other as it was.
    ASSERT_TRUE(original.Run("z", "zzz"));
    EXPECT_EQ(copy.MatchCount(), 2);
    EXPECT_EQ(copy.GetPattern(), "a(b)");
    EXPECT_EQ(original.MatchCount(), 3);
}

TEST_P(RegexObjectTest, ComUseIsPairedPerInstance)
{
    // On a thread whose COM is already initialised, each instance adds one use and ends it.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    {
        RegexObject first;
        RegexObject second;
        ASSERT_TRUE(first.Run("a", "a"));
        ASSERT_TRUE(second.Run("a", "a"));
    }
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);  // still initialised by the test's own use
    CoUninitialize();
    CoUninitialize();

    // In the multithreaded apartment CoInitialize is refused; the instance still works and must
    // not end the thread's COM use, which is not its own.
    std::thread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            RegexObject regex;
            EXPECT_TRUE(regex.Run("a", "aa"));
            EXPECT_EQ(regex.MatchCount(), 2);
        }
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        CoUninitialize();
        CoUninitialize();
    }).join();

    // On a thread with no COM, the instance brings its own.
    std::thread([] {
        {
            RegexObject regex;
            EXPECT_TRUE(regex.Run("a", "a"));
        }
        EXPECT_EQ(CoInitialize(nullptr), S_OK);  // the instance's use has ended
        CoUninitialize();
    }).join();
}

}  // namespace
