// The built-in engine against the component's dialect: which patterns it refuses, what they match
// under each option, and the replacement syntax. Texts are UTF-16 as the component sees them.
#include "pattern/builtin_regex.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <string>
#include <vector>

namespace {

using jv::regex::MatchList;
using jv::regex::Options;
using jv::regex::Pattern;

// Options reads as {ignore case, multi-line, all matches} from these names: kFirstOnly turns off
// the third, so Execute and Replace stop after one match.
constexpr Options kCaseSensitive{false, false, true};
constexpr Options kIgnoreCase{true, false, true};
constexpr Options kMultiline{false, true, true};
constexpr Options kFirstOnly{false, false, false};

std::string Show(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buffer[12];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out;
}

// Every match's text, then each of its groups' texts in brackets ("-" for a group that took no
// part), joined with "|"; "none" without a match.
std::string Matches(std::u16string_view pattern, Options options, std::u16string_view subject)
{
    // Three words stand apart from match lists: "refused" when Compile returns null, "gave up"
    // when Execute returns no list, "none" when it finds nothing. Empty matches show as empty
    // text, so "||" is three empty matches.
    const auto compiled = Pattern::Compile(pattern, options);
    if (!compiled)
        return "refused";
    const std::optional<MatchList> list = compiled->Execute(subject);
    if (!list)
        return "gave up";
    if (list->Count() == 0)
        return "none";
    std::string out;
    for (int i = 0; i < list->Count(); ++i) {
        if (i)
            out += "|";
        const auto text = [&](int g) {
            const jv::regex::Span span = list->Group(i, g);
            // A group that did not take part shows as "-", which an empty group's "" would
            // otherwise hide.
            return span.Matched() ? Show(subject.substr(span.start, span.Length())) : std::string("-");
        };
        out += text(0);
        // Groups are numbered from 1 up to and including Groups(); group 0 is the whole match,
        // written before the brackets.
        for (int g = 1; g <= list->Groups(); ++g) {
            out += '[';
            out += text(g);
            out += ']';
        }
    }
    return out;
}

struct Case {
    const char* what;
    std::u16string pattern;
    Options options;
    std::u16string subject;
    const char* expected;
};

// Taking the array by reference keeps its length, so each test passes its table as is; a failure
// names the case and shows pattern and subject escaped.
template <std::size_t N>
void CheckAll(const Case (&cases)[N])
{
    for (const Case& c : cases) {
        EXPECT_EQ(Matches(c.pattern, c.options, c.subject), c.expected)
            << c.what << ": " << Show(c.pattern) << " over " << Show(c.subject);
    }
}

TEST(BuiltinRegex, RefusesWhatTheComponentRefuses)
{
    // Patterns that must fail to compile: unbalanced groups, a trailing backslash, a quantifier
    // with nothing to repeat or after another one, a reversed range, and lookbehind, inline flags,
    // atomic, branch-reset and named groups.
    const char16_t* const refused[] = {
        u"(",     u")",        u"a)",      u"(a",    u"\\",     u"a\\",      u"*a",      u"+",     u"?",     u"a**",
        u"a+*",   u"a*??",     u"a{2}{3}", u"a{2}*", u"x{3,2}", u"{2}",      u"a|*b",    u"(*)",   u"^*",    u"$+",
        u"\\b*",  u"\\B{2}",   u"[a",      u"[\\]",  u"[b-a]",  u"(?<=a)b",  u"(?<!a)b", u"(?i)a", u"(?#x)", u"(?>a)",
        u"(?|a)", u"(?P<n>a)", u"(?<n>a)", u"(?",    u"(?:a",   u"a{70000}", u"[a-\\d]",
    };
    for (const char16_t* p : refused)
        EXPECT_EQ(Pattern::Compile(p, kCaseSensitive), nullptr) << Show(p);

    // Patterns that must compile, many read literally: a brace that does not form a valid count, a
    // lone "]", "\1" with no group, and escapes such as "\c" or "\x" without their digits.
    const char16_t* const accepted[] = {
        u"a{",      u"a{,3}", u"a{x}", u"}",   u"]",   u"{",     u"a{2,}",  u"a{0}", u"[]",
        u"[^]",     u"()",    u"(?:)", u"a|",  u"|",   u"(?=a)", u"(?=a)*", u"\\1",  u"[\\b]",
        u"[\\d-a]", u"a{2}?", u"\\c",  u"\\x", u"\\u", u"\\_",   u"\\(*",   u"[(]*", u"a{1,65535}",
    };
    for (const char16_t* p : accepted)
        EXPECT_NE(Pattern::Compile(p, kCaseSensitive), nullptr) << Show(p);
}

TEST(BuiltinRegex, LinesAndAnchors)
{
    // Worked example, "multi-line caret after a final line feed": "^" matches empty at 0 and again
    // at 2 after the "\n", giving "|". Only the line feed counts as a line break; a lone CR
    // neither starts nor ends a line.
    const Case cases[] = {
        {"dot stops only at a line feed", u".", kCaseSensitive, u"a\r\nb", "a|\\u000d|b"},
        {"dollar only at the very end", u"a$", kCaseSensitive, u"a\na", "a"},
        {"dollar not before a final line feed", u"a$", kCaseSensitive, u"a\n", "none"},
        {"multi-line dollar before each line feed", u"a$", kMultiline, u"a\na\n", "a|a"},
        {"multi-line dollar not before a lone CR", u"a$", kMultiline, u"a\rb", "none"},
        {"caret only at the start", u"^b", kCaseSensitive, u"b\nb", "b"},
        {"multi-line caret after each line feed", u"^b", kMultiline, u"b\nb\rb", "b|b"},
        {"multi-line caret after a final line feed", u"^", kMultiline, u"a\n", "|"},
        {"a line on its own", u"^b$", kMultiline, u"a\nb\nb", "b|b"},
        {"first match only", u"a", kFirstOnly, u"aaa", "a"},
    };
    CheckAll(cases);
}

TEST(BuiltinRegex, EmptyMatchesStepOn)
{
    // After a match the next try starts where it ended, and after an empty one a unit further on.
    // "a*" over "baa": empty at 0, "aa" from 1, empty at 3, so "|aa|". In "x*|b" over "b", the
    // empty x* wins at 0 and b is never tried there.
    const Case cases[] = {
        {"empty pattern", u"", kCaseSensitive, u"ab", "||"},
        {"empty pattern over the empty text", u"", kCaseSensitive, u"", ""},
        {"a star: empty, the run, empty", u"a*", kCaseSensitive, u"baa", "|aa|"},
        {"no second try at an empty match's place", u"x*|b", kCaseSensitive, u"b", "|"},
        {"lazy star is always empty", u"a*?", kCaseSensitive, u"aa", "||"},
        {"boundaries", u"\\b", kCaseSensitive, u"ab cd", "|||"},
        // One UTF-16 unit on, as the component steps: inside a surrogate pair and between the
        // two characters of a line break too.
        {"a surrogate pair is two units", u"", kCaseSensitive, u"\U0001F600", "||"},
        {"a star around a surrogate pair", u"x*", kCaseSensitive, u"a\U0001F600b", "||||"},
        {"a line break is two units", u"", kCaseSensitive, u"\r\n", "||"},
        {"a star up to the line feed", u"[^\\n]*", kMultiline, u"a\r\nb", "a\\u000d||b|"},
    };
    CheckAll(cases);
}

TEST(BuiltinRegex, ClassEscapesAreAscii)
{
    // Only ASCII counts: full-width and Arabic-Indic digits, Chinese characters, é, U+3000 and
    // U+00A0 fall outside \d, \w and \s. The last two cases check that ignoring case keeps s and k
    // word characters.
    const Case cases[] = {
        {"digits", u"\\d+", kCaseSensitive, u"12\uff13\u0664", "12"},
        {"non-digits", u"\\D", kCaseSensitive, u"1\uff13", "\\uff13"},
        {"word characters", u"\\w+", kCaseSensitive, u"a_Z9\u4e2d\u00e9x", "a_Z9|x"},
        {"white space", u"\\s", kCaseSensitive, u" \t\n\v\f\r\u3000\u00a0",
         " |\\u0009|\\u000a|\\u000b|\\u000c|\\u000d"},
        {"not white space", u"\\S", kCaseSensitive, u"\u3000 ", "\\u3000"},
        {"a boundary between a Chinese character and a letter", u"\\ba", kCaseSensitive, u"\u4e2da", "a"},
        {"no boundary between two letters", u"\\Ba", kCaseSensitive, u"ba a", "a"},
        {"inside classes", u"[\\d\\s]+", kCaseSensitive, u"x1 2y", "1 2"},
        {"negated inside classes", u"[\\W]", kCaseSensitive, u"a-\u4e2d", "-|\\u4e2d"},
        {"a class escape ends no range", u"[\\d-z]+", kCaseSensitive, u"a1-zy", "1-z"},
        {"word class ignoring case", u"\\W", kIgnoreCase, u"sSkK-", "-"},
        {"word class in a class ignoring case", u"[\\W]", kIgnoreCase, u"sSkK-", "-"},
    };
    CheckAll(cases);
}

TEST(BuiltinRegex, Escapes)
{
    const Case cases[] = {
        {"hex", u"\\x41\\x4a", kCaseSensitive, u"AJ", "AJ"},
        {"short hex is the letter", u"\\x4", kCaseSensitive, u"x4", "x4"},
        {"unicode", u"\\u4E2d", kCaseSensitive, u"\u4e2d", "\\u4e2d"},
        {"short unicode is the letter", u"\\u4e", kCaseSensitive, u"u4e", "u4e"},
        {"control letter", u"\\cJ\\cj", kCaseSensitive, u"\n\n", "\\u000a\\u000a"},
        {"no control letter: a c", u"\\c1", kCaseSensitive, u"c1", "c1"},
        {"controls", u"\\f\\n\\r\\t\\v", kCaseSensitive, u"\f\n\r\t\v", "\\u000c\\u000a\\u000d\\u0009\\u000b"},
        {"other letters stand for themselves", u"\\a\\e\\g\\h\\k\\p\\z\\A\\Q\\E\\K\\R\\X", kCaseSensitive,
         u"aeghkpzAQEKRX", "aeghkpzAQEKRX"},
        {"escaped punctuation", u"\\.\\*\\\\\\/\\-", kCaseSensitive, u".*\\/-", ".*\\u005c/-"},
        {"octal", u"\\011", kCaseSensitive, u"\t", "\\u0009"},
        {"octal of three digits at most", u"\\0011", kCaseSensitive, u"\u00011", "\\u00011"},
        {"octal within 0377", u"\\400", kCaseSensitive, u" 0", " 0"},
        {"a nul", u"\\0", kCaseSensitive, std::u16string(1, u'\0'), "\\u0000"},
        {"eight is itself", u"\\8", kCaseSensitive, u"8", "8"},
        {"braces that repeat nothing", u"a{,2}}", kCaseSensitive, u"a{,2}}", "a{,2}}"},
        {"a bracket outside a class", u"]", kCaseSensitive, u"]", "]"},
    };
    CheckAll(cases);
}

TEST(BuiltinRegex, GroupsAndBackreferences)
{
    // A number past the group count is octal: with one group "\2" matches U+0002, and "\10" is
    // "\1" then "0". A group not yet set, or read before or inside itself, matches empty. The lazy
    // capture gives ">x<" and "><", but no ">y\n<", since the dot cannot cross the line feed.
    const Case cases[] = {
        {"backreference", u"(a)\\1", kCaseSensitive, u"aaa", "aa[a]"},
        {"backreference ignoring case", u"(a)\\1", kIgnoreCase, u"aA", "aA[a]"},
        {"beyond the groups: octal", u"(a)\\2", kCaseSensitive, u"a\u0002", "a\\u0002[a]"},
        {"two digits when there are that many groups", u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10", kCaseSensitive,
         u"abcdefghijj", "abcdefghijj[a][b][c][d][e][f][g][h][i][j]"},
        {"else one digit and a literal", u"(a)\\10", kCaseSensitive, u"aa0", "aa0[a]"},
        {"forward reference matches empty", u"\\1(a)", kCaseSensitive, u"a", "a[a]"},
        {"unset group matches empty", u"(a)?b\\1", kCaseSensitive, u"b", "b[-]"},
        {"repeated, too", u"(a)?b\\1+c", kCaseSensitive, u"bc", "bc[-]"},
        {"inside its own group", u"(\\1{1,}a)", kCaseSensitive, u"aa", "a[a]|a[a]"},
        {"group that took no part", u"(a)|(b)", kCaseSensitive, u"b", "b[-][b]"},
        {"non-capturing", u"(?:a)(b)", kCaseSensitive, u"ab", "ab[b]"},
        {"lookahead", u"a(?=b)", kCaseSensitive, u"acab", "a"},
        {"negative lookahead", u"a(?!b)", kCaseSensitive, u"abac", "a"},
        {"lookahead repeated no times", u"(?=a|^b){0}$", kFirstOnly, u"x", ""},
        {"lookahead repeated twice", u"(?=x)+x{1}", kFirstOnly, u"x", "x"},
        {"optional lookahead", u"(?=(a))?.", kFirstOnly, u"b", "b[-]"},
        {"lazy capture between markers", u">(.*?)<", kCaseSensitive, u"<a>x<b><c>y\n<", ">x<[x]|><[]"},
        {"lazy counted", u"a{2,}?", kCaseSensitive, u"aaaaa", "aa|aa"},
    };
    CheckAll(cases);
}

TEST(BuiltinRegex, Classes)
{
    // A "[" inside a class is a plain character: "[[:alpha:]]" is the class of "[:alph" followed
    // by a literal "]", so over "a:]" it finds ":]".
    const Case cases[] = {
        {"empty class matches nothing", u"a[]", kCaseSensitive, u"a]", "none"},
        {"negated empty class matches anything", u"[^]", kCaseSensitive, u"\n", "\\u000a"},
        {"dash at the end", u"[a-]+", kCaseSensitive, u"-a-", "-a-"},
        {"range", u"[\\x41-\\x43]+", kCaseSensitive, u"ABCD", "ABC"},
        {"backspace", u"[\\b]", kCaseSensitive, u"\b", "\\u0008"},
        {"other escapes are themselves", u"[\\B\\q]+", kCaseSensitive, u"Bq", "Bq"},
        {"brackets inside", u"[[\\]]+", kCaseSensitive, u"[]", "[]"},
        {"no POSIX classes", u"[[:alpha:]]", kCaseSensitive, u"a:]", ":]"},
        {"negated", u"[^a-c]+", kCaseSensitive, u"abxyc", "xy"},
        {"negated ignoring case", u"[^a-c]+", kIgnoreCase, u"ABxyC", "xy"},
        {"range ignoring case", u"[a-c]+", kIgnoreCase, u"ABC", "ABC"},
    };
    CheckAll(cases);
}

TEST(BuiltinRegex, IgnoringCaseFoldsEveryCasedCharacter)
{
    // Folding reaches beyond ASCII, but the Kelvin sign matches only itself, in a class too, and
    // the negated class still takes k.
    const Case cases[] = {
        {"ASCII", u"ab", kIgnoreCase, u"AB", "AB"},
        {"full-width", u"\uff41", kIgnoreCase, u"\uff21", "\\uff21"},
        {"Greek", u"\u03b1", kIgnoreCase, u"\u0391", "\\u0391"},
        {"Cyrillic", u"\u0430", kIgnoreCase, u"\u0410", "\\u0410"},
        {"Roman numerals", u"\u2170", kIgnoreCase, u"\u2160", "\\u2160"},
        {"not when case-sensitive", u"\uff41", kCaseSensitive, u"\uff21", "none"},
        {"the Kelvin sign is itself", u"\u212a", kIgnoreCase, u"kK\u212a", "\\u212a"},
        {"in a class too", u"[\u212a]", kIgnoreCase, u"kK\u212a", "none"},
        {"negated class keeps k", u"[^\u212a]", kIgnoreCase, u"k", "k"},
    };
    CheckAll(cases);
}

// The component folds case as upper-casing each character does, except that a character outside
// ASCII never folds onto an ASCII one. Over every cased character PCRE2 folds to another, the
// engine must agree, except for the characters it matches as themselves (see IsFoldedApart).
TEST(BuiltinRegex, CaseFoldingMatchesUpperCasing)
{
    // towupper and towlower follow LC_CTYPE; C.UTF-8 gives them Unicode case mappings, and the
    // last line puts back "C".
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        GTEST_SKIP() << "no C.UTF-8 locale for the reference upper-casing";
    const auto fold = [](char32_t c) -> char32_t {
        const auto upper = static_cast<char32_t>(std::towupper(static_cast<wint_t>(c)));
        // Keeps c when its upper case lies beyond one UTF-16 unit or would carry a non-ASCII
        // character onto ASCII. Example: the Kelvin sign is upper case and folds to itself, its
        // lower case k folds to K, so the two must not match.
        return upper > 0xFFFF || (c >= 128 && upper < 128) ? c : upper;
    };
    int checked = 0;
    for (char32_t c = 0x41; c < 0x10000; ++c) {
        // Surrogates are not characters alone, and a character equal to both its cases has no
        // partner to test.
        if ((c >= 0xD800 && c < 0xE000) || (std::towupper(c) == c && std::towlower(c) == c))
            continue;
        // The partner is the upper case when there is one, else the lower; a one-unit pattern and
        // subject cannot hold a partner beyond U+FFFF.
        const char32_t other = std::towupper(c) != c ? std::towupper(c) : std::towlower(c);
        if (other > 0xFFFF)
            continue;
        const std::u16string pattern(1, static_cast<char16_t>(c));
        const std::u16string subject(1, static_cast<char16_t>(other));
        const bool expected = fold(c) == fold(other);
        EXPECT_EQ(Matches(pattern, kIgnoreCase, subject) != "none", expected) << Show(pattern) << " " << Show(subject);
        ++checked;
    }
    // The floor guards against a locale whose mappings leave almost nothing to compare.
    EXPECT_GT(checked, 1000);
    std::setlocale(LC_CTYPE, "C");
}

TEST(BuiltinRegex, Replace)
{
    struct ReplaceCase {
        const char* what;
        std::u16string pattern;
        Options options;
        std::u16string subject;
        std::u16string replacement;
        std::u16string expected;
    };
    // Replacement syntax: $n a group, $& the match, $` the text before, $' the text after, $$ a
    // dollar. "$0" and a group past the count stay literal; "$10" with one group is group 1 then
    // "0", "$01" is group 1, and an unset group gives nothing.
    const ReplaceCase cases[] = {
        {"group", u"a(b)", kCaseSensitive, u"xabyab", u"[$1]", u"x[b]y[b]"},
        {"first only", u"a(b)", kFirstOnly, u"xabyab", u"[$1]", u"x[b]yab"},
        {"whole match, before, after", u"b", kFirstOnly, u"abc", u"<$&|$`|$'>", u"a<b|a|c>c"},
        {"dollar", u"b", kCaseSensitive, u"b", u"$$1", u"$1"},
        {"dollar at the end", u"b", kCaseSensitive, u"b", u"x$", u"x$"},
        {"no group zero", u"b", kCaseSensitive, u"b", u"$0", u"$0"},
        {"a group that does not exist", u"(b)", kCaseSensitive, u"b", u"$2", u"$2"},
        {"two digits fall back to one", u"(b)", kCaseSensitive, u"b", u"$10", u"b0"},
        {"leading zero", u"(b)", kCaseSensitive, u"b", u"$01", u"b"},
        {"group that took no part", u"(a)|b", kCaseSensitive, u"b", u"[$1]", u"[]"},
        {"other characters after a dollar", u"b", kCaseSensitive, u"b", u"$x$", u"$x$"},
        {"empty matches", u"x*", kCaseSensitive, u"ab", u"-", u"-a-b-"},
        {"no match", u"q", kCaseSensitive, u"ab", u"-", u"ab"},
        {"twelve groups", u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", kCaseSensitive, u"abcdefghijkl", u"$12$11$1",
         u"lka"},
    };
    for (const ReplaceCase& c : cases) {
        const auto compiled = Pattern::Compile(c.pattern, c.options);
        ASSERT_NE(compiled, nullptr) << c.what;
        // Replace returns no value when it gives up, shown as "gave up" so the mismatch reads
        // plainly in the failure.
        EXPECT_EQ(Show(compiled->Replace(c.subject, c.replacement).value_or(u"gave up")), Show(c.expected)) << c.what;
    }
}

TEST(BuiltinRegex, GivesUpOnRunawayBacktracking)
{
    // Nested repeats over 40 a's that then fail at "!" have a number of splits that grows
    // exponentially; Execute and Replace must both return no value rather than a result.
    const auto compiled = Pattern::Compile(u"^(a+)+$", kCaseSensitive);
    ASSERT_NE(compiled, nullptr);
    const std::u16string subject = std::u16string(40, u'a') + u"!";
    EXPECT_FALSE(compiled->Execute(subject).has_value());
    EXPECT_FALSE(compiled->Replace(subject, u"x").has_value());
}

TEST(BuiltinRegex, LongSubjectsAndDeepRepeats)
{
    // Group repeats over a long subject outgrow the compiled code's stack; the interpreter takes
    // over.
    std::u16string subject(200000, u'a');
    subject += u'b';
    // One match with no groups prints as its own text, one byte per character here, so the output
    // is 200001 long; the capturing version adds "[a]", three more.
    EXPECT_EQ(Matches(u"(?:a|c)+b", kCaseSensitive, subject).size(), subject.size());
    EXPECT_EQ(Matches(u"(a|c)+b", kCaseSensitive, subject).size(), subject.size() + 3);
}

}  // namespace
