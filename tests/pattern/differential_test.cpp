// The built-in engine against the system's component over generated patterns and subjects: the
// program's own marker patterns (as BatchTextBetween builds them) and patterns from a small grammar
// of the dialect, over code page 936 subjects with line breaks, under every combination of options.
// Every RegexObject operation must give the same result on both. Cases where Wine's component is
// known to differ from the real one are left out (WineDiffers lists them with the reason), as are
// the few where the built-in engine's rules knowingly differ; the counts are printed.
// JV_DIFFERENTIAL_SEED=N runs another set of cases; JV_DIFFERENTIAL_TRACE=1 prints each case as it
// goes to the component (a case that never returns is the last one printed).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pattern/escape.h"
#include "pattern/regex_object.h"

namespace {

using jv::pattern::SetRegexComponentProgId;

// Another seed can be given in JV_DIFFERENTIAL_SEED to explore further.
unsigned Seed()
{
    // A value that does not parse as a decimal number reads as 0, and 0 is then used as the seed.
    // Unset, the fixed default makes every run draw the same cases. MarkerPatterns reads this
    // twice, once to generate and once to print.
    const char* given = std::getenv("JV_DIFFERENTIAL_SEED");
    return given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : 20240612u;
}
// The number of cases each test generates. Excluded cases count toward these, so fewer than this
// many are actually compared.
constexpr int kMarkerCases = 1500;
constexpr int kGrammarCases = 3500;

// Printable ASCII is kept as it is and every other byte becomes \xHH, including each byte of a
// double-byte character and each line break. For example "a\n" shows as a\x0A, so a failure
// message shows the exact bytes.
std::string Show(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            // \xHH and its terminator take five bytes, which fits the eight-byte buffer.
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        }
    }
    return out;
}

// Every random choice comes from one mt19937, so a seed gives the same patterns, subjects and
// options only while the callers draw them in the same order.
class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) { }

    // The result is uniform over 0 to n-1, so n must be at least 1; Below(4) gives 0, 1, 2 or 3.
    // Chance(p) is true for p values out of 100.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T, std::size_t N>
    const T& Pick(const T (&items)[N])
    {
        // The template takes the array's size from its type, so only real arrays can be passed,
        // not pointers.
        return items[Below(static_cast<int>(N))];
    }

    // Catalog-like text: markers, letters in both cases, digits, Chinese characters, spaces and line
    // breaks; in some subjects also full-width, Greek and other cased characters, the ideographic
    // space, and carriage returns before the line feeds.
    std::string Subject()
    {
        // Some pieces are several characters long, such as ")_", "(1)_" and "<b>", so a marker can
        // appear whole in a subject.
        static const char* const plain[] = {
            "a", "b", "A",  "B",  "x",  "k",  "K",    "s",  "1",  "2",    "0",  " ",  "\t",  "_",  "-",
            ".", "<", ">",  "(",  ")_", "$",  "&",    "[",  "]",  "\\",   "|",  "?",  "*",   "+",  "{",
            "}", "^", "中", "文", "图", "层", "课程", "，", "\n", "(1)_", "ab", "AB", "<b>", "１",
        };
        static const char* const wide[] = {"ａ", "Ａ", "α", "Α", "Ⅰ", "ⅰ", "é", "　", "Ж", "ж"};
        // Both choices are made once per subject. A subject therefore either has no carriage
        // return or has one before every line feed, and wide pieces appear only in the 30% of
        // subjects that allow them.
        const bool withWide = Chance(30);
        const bool crlf = Chance(30);
        std::string text;
        // Zero to 23 pieces, so a subject can be empty.
        const int count = Below(24);
        for (int i = 0; i < count; ++i) {
            const std::string piece = withWide && Chance(20) ? Pick(wide) : Pick(plain);
            text += crlf && piece == "\n" ? "\r\n" : piece;
        }
        return text;
    }

    // BatchTextBetween's pattern for two markers.
    std::string MarkerPattern()
    {
        static const char* const markers[] = {">",   "<", "[", "]", "(",   ")_", "$", "中", "a",    "A",  "a.b",
                                              "<b>", "|", "&", "-", "{1}", "?",  "*", "+",  "图层", "\t", "ａ"};
        // This builds an escaped marker, a lazy capture and an escaped marker. Going by the escape
        // tests, picking "(" and then "$" gives \((.*?)$, because "(" is escaped and "$" keeps its
        // pattern meaning.
        return EscapePattern(Pick(markers)) + "(.*?)" + EscapePattern(Pick(markers));
    }

    // A pattern from a small grammar of the dialect.
    std::string GrammarPattern()
    {
        // Both fields carry over from the previous pattern, so they are reset here. groups_
        // numbers the backreferences, and emptyRepeat_ only ever turns on.
        groups_ = 0;
        emptyRepeat_ = false;
        return Alternation(0).text;
    }

    // Whether the last grammar pattern repeats a group whose content can match the empty text.
    bool EmptyRepeat() const { return emptyRepeat_; }

private:
    // A piece of pattern, and whether it can match the empty text.
    struct Piece {
        std::string text;
        bool nullable = false;
    };

    // Each extra branch is added with a 20% chance. The alternation can match empty text if any
    // one of its branches can.
    Piece Alternation(int depth)
    {
        Piece out = Sequence(depth);
        while (Chance(20)) {
            const Piece next = Sequence(depth);
            out.text += "|" + next.text;
            out.nullable = out.nullable || next.nullable;
        }
        return out;
    }

    Piece Sequence(int depth)
    {
        // A sequence starts out able to match empty text and keeps that only while every one of
        // its one to four terms can.
        Piece out{"", true};
        const int terms = 1 + Below(4);
        for (int i = 0; i < terms; ++i) {
            const Piece term = Term(depth);
            out.text += term.text;
            out.nullable = out.nullable && term.nullable;
        }
        return out;
    }

    Piece Term(int depth)
    {
        if (Chance(10)) {
            static const char* const assertions[] = {"^", "$", "\\b", "\\B"};
            // Assertions consume no text, so they count as matching empty text.
            return {Pick(assertions), true};
        }
        bool group = false;
        Piece atom = Atom(depth, group);
        // Quantified lookaheads are rare: Wine's component cannot be compared on them.
        const bool lookahead = atom.text.rfind("(?=", 0) == 0 || atom.text.rfind("(?!", 0) == 0;
        if (Chance(lookahead ? 3 : 35)) {
            struct Quantifier {
                const char* text;
                bool optional;     // no repetition is required
                bool beyondFirst;  // more repetitions than required are allowed
            };
            static const Quantifier quantifiers[] = {
                {"*", true, true},     {"+", false, true},    {"?", true, true},      {"{2}", false, false},
                {"{1,}", false, true}, {"{0,2}", true, true}, {"{1,3}", false, true}, {"{0}", true, false}};
            const Quantifier& q = Pick(quantifiers);
            // This is set only for a group atom that can match empty text, under a quantifier that
            // allows more repetitions than required. (a?)* sets it. (a?){2} and (a?){0} do not,
            // because neither quantifier allows extra repetitions. Compare leaves out every
            // pattern that sets it.
            emptyRepeat_ = emptyRepeat_ || (group && atom.nullable && q.beyondFirst);
            atom.text += q.text;
            // A quantifier that needs no repetition, such as * or {0,2}, makes the atom able to
            // match empty text whatever its content.
            atom.nullable = atom.nullable || q.optional;
            // 40% of the quantifiers are made lazy.
            if (Chance(40))
                atom.text += "?";
        }
        return atom;
    }

    Piece Atom(int depth, bool& group)
    {
        // The atom kinds are drawn out of 100: 40 literals, 10 dots, 12 escapes and 14 classes.
        // Then 4 backreferences, but only once a capturing group has been opened; otherwise these
        // fall through to groups. The rest are groups, and at depth 3 these become a plain "b"
        // instead.
        const int kind = Below(100);
        if (kind < 40) {
            static const char* const literals[] = {"a",  "b", "A", "k", "s", "x", "1", " ", "_",    "中", "文",
                                                   "ａ", "Α", "α", "<", ">", "-", "&", ",", "课程", "é",  "Ⅰ"};
            return {Pick(literals)};
        }
        if (kind < 50)
            return {"."};
        if (kind < 62) {
            static const char* const escapes[] = {"\\d",     "\\D",     "\\w", "\\W", "\\s",  "\\S", "\\x41", "\\x61",
                                                  "\\u4E2D", "\\uFF21", "\\n", "\\t", "\\r",  "\\.", "\\\\",  "\\$",
                                                  "\\(",     "\\[",     "\\|", "\\a", "\\中", "\\-", "\\011", "\\cJ"};
            return {Pick(escapes)};
        }
        if (kind < 76)
            return {Class()};
        if (kind < 80 && groups_ > 0)
            return {std::string(1, '\\').append(std::to_string(1 + Below(groups_))), true};
        if (depth >= 3)
            return {"b"};
        // "(" is listed twice, so a capturing group is twice as likely as each other kind of
        // group.
        static const char* const openings[] = {"(", "(", "(?:", "(?=", "(?!"};
        const std::string opening = Pick(openings);
        // The count goes up before the content is generated, so a backreference inside the group
        // can name the group itself.
        if (opening == "(")
            ++groups_;
        const Piece inside = Alternation(depth + 1);
        // Only group atoms set this flag; Term reads it when deciding emptyRepeat_.
        group = true;
        // "(?=" and "(?!" are the only three-character openings whose third character is not ':',
        // so every lookahead counts as able to match empty text. "(" and "(?:" follow their
        // content.
        return {opening + inside.text + ")", inside.nullable || (opening.size() == 3 && opening[2] != ':')};
    }

    std::string Class()
    {
        // 5% of the classes are the empty forms, which PatternFacts also reads as complete
        // classes.
        if (Chance(5))
            return Chance(50) ? "[]" : "[^]";
        std::string out = Chance(30) ? "[^" : "[";
        static const char* const items[] = {"a",  "b",   "A",   "x",   "1",     "a-z", "A-Z", "0-9",  "中",
                                            "ａ", "\\d", "\\w", "\\s", "\\W",   "-",   "\\]", "\\\\", "^",
                                            "(",  ".",   "\\n", "$",   "\\x20", "α",   "\\b"};
        // One to three items, drawn with repeats allowed. Items such as "^", "-" and "\\]" land at
        // varying places in the class.
        const int count = 1 + Below(3);
        for (int i = 0; i < count; ++i)
            out += Pick(items);
        return out + "]";
    }

    std::mt19937 random_;
    int groups_ = 0;
    bool emptyRepeat_ = false;
};

// The fields are in the order Run takes its flags.
struct Options {
    bool caseSensitive;
    bool multiLine;
    bool global;
};

// Everything a caller can read after one Run, as text. Without groups, the capture groups' texts
// and the replacements that name groups are left out.
std::string Observe(const std::string& pattern, const std::string& subject, Options options, bool builtIn,
                    bool withGroups, bool* anyEmptyGlobalMatch = nullptr)
{
    // The engine is chosen for the whole process before the object is made and run. Naming a
    // component that is not registered makes RegexObject use the built-in engine.
    SetRegexComponentProgId(builtIn ? L"Jorvane.NoSuchRegExp" : L"VBScript.RegExp");
    RegexObject regex;
    std::ostringstream out;
    const bool ran = regex.Run(pattern, subject, options.caseSensitive, options.multiLine, options.global);
    const int count = regex.MatchCount();
    const int groups = regex.SubMatchCount();
    // The pattern that is read back is compared as well, not only the matches.
    out << "run " << ran << ", pattern " << Show(regex.GetPattern()) << ", " << count << " matches, " << groups
        << " groups\n";
    for (int n = 1; n <= count; ++n) {
        int position = 0;
        const std::string text = regex.MatchText(n, &position);
        out << "  " << n << ": \"" << Show(text) << "\" at " << position;
        // Only the built-in call passes the flag. Compare uses it to avoid running the component
        // on a global run that produced an empty match.
        if (text.empty() && options.global && anyEmptyGlobalMatch)
            *anyEmptyGlobalMatch = true;
        // k runs to one past the last group, so a read out of range is compared too.
        for (int k = 1; withGroups && k <= groups + 1; ++k) {
            const std::string group = regex.SubMatchText(n, k, &position);
            out << " [" << Show(group) << " at " << position << "]";
        }
        out << "\n";
    }
    // Replacements are skipped when the run failed or an empty global match was seen.
    if (ran && !(anyEmptyGlobalMatch && *anyEmptyGlobalMatch)) {
        // Together these strings use group references, the whole match ($&), the text before ($`)
        // and after ($'), a literal dollar ($$), and edge forms such as $10, $0 and a trailing $.
        const std::vector<const char*> replacements =
            withGroups ? std::vector<const char*>{"<$1|$&|$`|$'|$$|$2$10>", "-", "$3$0$"}
                       : std::vector<const char*>{"<$&|$`|$'|$$|$0>", "-"};
        for (const char* replacement : replacements)
            out << "  replaced: \"" << Show(regex.ReplaceMatches(replacement)) << "\"\n";
    }
    return out.str();
}

// ---- Where Wine's component is known to differ from the real one ----------------------------------

bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsHex(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Code page 936 characters with another case: Roman numerals, full-width Latin, Greek, Cyrillic
// and the accented Latin letters of pinyin.
bool IsCasedCharacter(unsigned char lead, unsigned char trail)
{
    // Each lead byte has its own ranges of trail bytes; any other lead byte gives false.
    switch (lead) {
    case 0xA2:
        return (trail >= 0xA1 && trail <= 0xAA) || (trail >= 0xF1 && trail <= 0xFC);
    case 0xA3:
        return (trail >= 0xC1 && trail <= 0xDA) || (trail >= 0xE1 && trail <= 0xFA);
    case 0xA6:
        return (trail >= 0xA1 && trail <= 0xB8) || (trail >= 0xC1 && trail <= 0xD8);
    case 0xA7:
        return (trail >= 0xA1 && trail <= 0xC1) || (trail >= 0xD1 && trail <= 0xF1);
    case 0xA8:
        return trail >= 0xA1 && trail <= 0xC0;
    default:
        return false;
    }
}

bool IsCasedUnit(unsigned unit)
{
    return (unit >= 0xC0 && unit <= 0x24F) || (unit >= 0x370 && unit <= 0x4FF) || (unit >= 0x2160 && unit <= 0x217F) ||
           (unit >= 0xFF21 && unit <= 0xFF5A);
}

// A byte of 0x80 or above is paired with the byte after it. A lead byte that is last in the
// subject is skipped.
struct SubjectFacts {
    bool carriageReturn = false;
    bool ideographicSpace = false;
    bool casedCharacter = false;

    explicit SubjectFacts(const std::string& text)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == '\r')
                carriageReturn = true;
            if (c >= 0x80 && i + 1 < text.size()) {
                // The trail byte is consumed here, so it is never checked as a character of its
                // own.
                const auto trail = static_cast<unsigned char>(text[++i]);
                ideographicSpace = ideographicSpace || (c == 0xA1 && trail == 0xA1);
                casedCharacter = casedCharacter || IsCasedCharacter(c, trail);
            }
        }
    }
};

// A pattern read the way the dialect reads it, for what the exclusions need to know.
struct PatternFacts {
    bool dot = false;             // "." outside a class
    bool anchor = false;          // "^" or "$" outside a class
    bool spaceClass = false;      // \s or \S
    bool casedCharacter = false;  // a cased non-ASCII character, written or escaped
    bool backreference = false;
    bool captureInRepeat = false;     // a capturing group that repeats, or lies in a group that does
    bool captureInLookahead = false;  // a capturing group inside a lookahead
    bool quantifiedLookahead = false;
    bool lookaheadMatchingEmpty = false;  // empty or ending in a lazy repeat
    const char* escape = nullptr;         // an escape Wine reads against the documentation

    // The groups are counted first, so that a backreference escape can be judged against every
    // group, including those opened later in the pattern. A single pass then tracks whether the
    // scan is inside a class and keeps a stack of open groups.
    explicit PatternFacts(const std::string& p)
    {
        const int groups = CountGroups(p);
        struct Group {
            bool capturing = false;
            bool lookahead = false;
            bool holdsCapture = false;
            std::size_t body = 0;  // where the group's content starts
        };
        std::vector<Group> open;
        bool inClass = false;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto c = static_cast<unsigned char>(p[i]);
            if (c >= 0x80) {
                if (i + 1 < p.size())
                    casedCharacter = casedCharacter || IsCasedCharacter(c, static_cast<unsigned char>(p[++i]));
                continue;
            }
            if (c == '\\') {
                // Escape returns the index of the escape's last byte, and the loop's ++i moves
                // past it. This means an escaped "]" never closes a class.
                i = Escape(p, i + 1, groups, inClass);
                continue;
            }
            if (inClass) {
                inClass = c != ']';
                continue;
            }
            switch (c) {
            case '[':
                inClass = true;
                // A leading "^" is skipped, and a "]" that comes right after is read as closing an
                // empty class. For example, "[]a]" reads as an empty class, then "a", then a "]"
                // outside any class.
                if (i + 1 < p.size() && p[i + 1] == '^')
                    ++i;
                if (i + 1 < p.size() && p[i + 1] == ']') {
                    ++i;
                    inClass = false;
                }
                break;
            case '.':
                dot = true;
                break;
            case '^':
            case '$':
                anchor = true;
                break;
            case '(': {
                Group group;
                group.capturing = i + 1 >= p.size() || p[i + 1] != '?';
                group.lookahead = !group.capturing && i + 2 < p.size() && (p[i + 2] == '=' || p[i + 2] == '!');
                // The content starts after "(" for a capturing group. For "(?:", "(?=" and "(?!"
                // it starts after the three characters.
                group.body = i + (group.capturing ? 1 : 3);
                // A new capturing group marks every enclosing open group as holding a capture, and
                // it counts as inside a lookahead if any enclosing group is one.
                for (Group& outer : open) {
                    outer.holdsCapture = outer.holdsCapture || group.capturing;
                    captureInLookahead = captureInLookahead || (outer.lookahead && group.capturing);
                }
                open.push_back(group);
                break;
            }
            case ')':
                // A ")" with no open group is ignored.
                if (!open.empty()) {
                    // "?" is not counted as repeating, so (a)? does not set this flag, but (a){2}
                    // and ((a)b)+ do.
                    if ((open.back().capturing || open.back().holdsCapture) && Repeats(p, i + 1))
                        captureInRepeat = true;
                    if (open.back().lookahead && i + 1 < p.size() && std::strchr("*+?{", p[i + 1]))
                        quantifiedLookahead = true;
                    if (open.back().lookahead) {
                        const std::string body = p.substr(open.back().body, i - open.back().body);
                        const bool endsLazy =
                            body.size() >= 2 && body.back() == '?' && std::strchr("*?}", body[body.size() - 2]);
                        lookaheadMatchingEmpty = lookaheadMatchingEmpty || body.empty() || endsLazy;
                    }
                    open.pop_back();
                }
                break;
            default:
                break;
            }
        }
    }

private:
    // The skip rules match the constructor's, except that a backslash skips just the one byte
    // after it. Groups inside classes and groups opened with "(?" are not counted.
    static int CountGroups(const std::string& p)
    {
        int count = 0;
        bool inClass = false;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto c = static_cast<unsigned char>(p[i]);
            if (c >= 0x80 || c == '\\')
                ++i;
            else if (inClass)
                inClass = c != ']';
            else if (c == '[')
                inClass = true;
            else if (c == '(' && (i + 1 >= p.size() || p[i + 1] != '?'))
                ++count;
        }
        return count;
    }

    // A quantifier at i that allows more than one repetition.
    static bool Repeats(const std::string& p, std::size_t i)
    {
        if (i >= p.size())
            return false;
        if (p[i] == '*' || p[i] == '+')
            return true;
        if (p[i] != '{')
            return false;
        const std::size_t close = p.find('}', i);
        if (close == std::string::npos)
            return false;
        const std::string inside = p.substr(i + 1, close - i - 1);
        const std::size_t comma = inside.find(',');
        // With no comma, the result is {n} with n above 1. "{n,}" always counts. "{n,m}" counts
        // when m is above 1. For example, {2} and {0,2} count, while {0} and {1} do not.
        return comma == std::string::npos ? std::atoi(inside.c_str()) > 1
                                          : comma + 1 == inside.size() || std::atoi(inside.c_str() + comma + 1) > 1;
    }

    // The escape whose letter is at i; returns the index of its last byte.
    std::size_t Escape(const std::string& p, std::size_t i, int groups, bool inClass)
    {
        if (i >= p.size())
            return i;
        const auto e = static_cast<unsigned char>(p[i]);
        const auto at = [&](std::size_t k) { return k < p.size() ? static_cast<unsigned char>(p[k]) : 0; };
        // An escaped double-byte character, such as "\中", spans the escape letter's byte and the
        // trail byte.
        if (e >= 0x80) {
            casedCharacter = casedCharacter || IsCasedCharacter(e, at(i + 1));
            return i + 1;
        }
        if (e == 's' || e == 'S')
            spaceClass = true;
        if (e == 'c' && !IsAsciiLetter(at(i + 1)))
            escape = "\\c without a control letter: Wine reads a backslash and a c, the documentation a c";
        if (e == 'u' || e == 'x') {
            const std::size_t digits = e == 'u' ? 4 : 2;
            std::size_t n = 0;
            while (n < digits && IsHex(at(i + 1 + n)))
                ++n;
            // When all the digits are present, they are consumed and the unit is checked for case.
            // When fewer are present, only the letter is consumed, and the digits that follow are
            // read as ordinary characters.
            if (n == digits) {
                casedCharacter = casedCharacter || IsCasedUnit(std::stoul(p.substr(i + 1, digits), nullptr, 16));
                return i + digits;
            }
            if (e == 'u' && n > 0)
                escape = "\\u with fewer than four digits: Wine does not read the letter u";
        }
        if (e >= '1' && e <= '9' && !inClass) {
            const int one = e - '0';
            const bool twoDigits = at(i + 1) >= '0' && at(i + 1) <= '9';
            // Only the first digit is compared with the group count. With two groups, "\12" is
            // flagged because 1 names a group but 12 does not. With twelve or more groups, "\12"
            // is not flagged.
            if (twoDigits && one <= groups && one * 10 + (at(i + 1) - '0') > groups)
                escape = "\\nm where only n names a group: Wine reads octal, the documentation group n and a digit";
            if (one <= groups) {
                backreference = true;
            } else if (e >= '8') {
                escape = "\\8 and \\9 naming no group: Wine matches nothing, the documentation the digit";
            }
        }
        // Each check overwrites escape, so the last fault found is the one reported; either way
        // the case is left out. "\011" is not flagged here because its first digit is 0.
        if (e >= '4' && e <= '7' && at(i + 1) >= '0' && at(i + 1) <= '7' && at(i + 2) >= '0' && at(i + 2) <= '7')
            escape = "an octal escape above \\377: Wine drops its third digit, the documentation keeps it as a digit";
        return i;
    }
};

// Why Wine's component cannot stand for the real one in a case: the case is left out, or only its
// capture groups are.
struct Exclusion {
    // A null reason means the case is compared in full. groupsOnly still compares the matches and
    // the replacements that name no group.
    const char* reason = nullptr;
    bool groupsOnly = false;
};

// The checks run in order and the first that applies is returned, so each excluded case is counted
// under one reason only. The last two leave out just the groups unless the pattern has a
// backreference, because without one the captures cannot change the match.
Exclusion WineDiffers(const std::string& pattern, const std::string& subject, Options options)
{
    const PatternFacts p(pattern);
    const SubjectFacts s(subject);
    if (s.carriageReturn && (p.dot || (options.multiLine && p.anchor)))
        return {"Wine's \".\", and multi-line \"^\" and \"$\", take a carriage return for a line end (platform notes)"};
    if (!options.caseSensitive && s.casedCharacter && (p.casedCharacter || p.backreference))
        return {"Wine folds the case of ASCII letters only; the component folds every cased character"};
    if (s.ideographicSpace && p.spaceClass)
        return {"Wine counts the ideographic space as white space; the documentation's \\s is [ \\f\\n\\r\\t\\v]"};
    if (p.escape)
        return {p.escape};
    if (p.lookaheadMatchingEmpty)
        return {"Wine's lookahead goes wrong when its content is empty or ends in a lazy repeat"};
    if (p.quantifiedLookahead) {
        return {"Wine repeats a quantified lookahead wrongly (it is refused by ECMAScript 3, allowed by its later "
                "web grammar with a group's repeat rules)"};
    }
    // Both faults below reach the match itself through a backreference.
    if (p.captureInRepeat) {
        return {"Wine clears a repeated group's captures at each repetition (and loses some); PCRE2 keeps the "
                "last ones",
                !p.backreference};
    }
    if (p.captureInLookahead)
        return {"Wine gives a garbage text for a capture made inside a lookahead past the match", !p.backreference};
    return {};
}

struct Tally {
    int compared = 0;
    int failures = 0;
    // The counts are keyed by the reason's text, so repeated reasons add up, and std::map prints
    // them in sorted order.
    std::map<std::string, int> excluded;

    void Print(const char* what) const
    {
        std::printf("%s: %d cases compared, %d differ\n", what, compared, failures);
        for (const auto& [reason, count] : excluded)
            std::printf("  %5d %s\n", count, reason.c_str());
    }
};

// The built-in engine runs first, because its result shows whether a global run produced an empty
// match, which the component must not be given. The trace line is written just before the
// component runs, so after a hang it names the case.
void Compare(const std::string& pattern, const std::string& subject, Options options, Tally& tally,
             bool emptyRepeat = false)
{
    // Not Wine's fault: where the engines' rules differ (see pattern/builtin_regex.h).
    if (emptyRepeat) {
        ++tally.excluded["left out, a difference of the built-in engine: an empty repetition of a group beyond its "
                         "minimum is taken by PCRE2 and refused by the component"];
        return;
    }
    const Exclusion exclusion = WineDiffers(pattern, subject, options);
    // Cases with groupsOnly are counted here as excluded and are still compared below.
    if (exclusion.reason)
        ++tally.excluded[(exclusion.groupsOnly ? "groups left out: " : "left out: ") + std::string(exclusion.reason)];
    if (exclusion.reason && !exclusion.groupsOnly)
        return;
    bool empty = false;
    const std::string builtIn = Observe(pattern, subject, options, true, !exclusion.groupsOnly, &empty);
    if (empty) {
        ++tally.excluded["left out: Wine's component never returns from a global run with an empty match (platform "
                         "notes)"];
        return;
    }
    if (std::getenv("JV_DIFFERENTIAL_TRACE"))
        std::fprintf(stderr, "%s | %s\n", Show(pattern).c_str(), Show(subject).c_str());
    const std::string component = Observe(pattern, subject, options, false, !exclusion.groupsOnly);
    ++tally.compared;
    // Because of short-circuiting, failures goes up only when the results differ. Every difference
    // is counted, but only the first 25 are reported.
    if (builtIn != component && ++tally.failures <= 25) {
        ADD_FAILURE() << "pattern " << Show(pattern) << " over \"" << Show(subject) << "\""
                      << (options.caseSensitive ? ", case-sensitive" : "") << (options.multiLine ? ", multi-line" : "")
                      << (options.global ? ", global" : "") << "\n component: " << component
                      << " built-in:  " << builtIn;
    }
}

class Differential : public ::testing::Test {
protected:
    // The real component's name is put back, so a later test does not stay on the built-in engine.
    void TearDown() override { SetRegexComponentProgId(L"VBScript.RegExp"); }
};

TEST_F(Differential, MarkerPatterns)
{
    // GrammarPatterns uses the seed plus one, so the two tests draw different sequences. Only this
    // seed is printed.
    Generator generate(Seed());
    Tally tally;
    for (int i = 0; i < kMarkerCases; ++i) {
        const std::string pattern = generate.MarkerPattern();
        // Options are drawn after the pattern and before the subjects. Case-sensitive comes up 20%
        // of the time, and multi-line and global 80% each. The subject joins two generated
        // subjects, up to 46 pieces.
        const Options options{generate.Chance(20), !generate.Chance(20), !generate.Chance(20)};
        Compare(pattern, generate.Subject() + generate.Subject(), options, tally);
    }
    std::printf("seed %u\n", Seed());
    tally.Print("marker patterns");
}

TEST_F(Differential, GrammarPatterns)
{
    Generator generate(Seed() + 1);
    Tally tally;
    for (int i = 0; i < kGrammarCases; ++i) {
        const std::string pattern = generate.GrammarPattern();
        const bool emptyRepeat = generate.EmptyRepeat();
        const Options options{generate.Chance(50), generate.Chance(50), generate.Chance(70)};
        Compare(pattern, generate.Subject(), options, tally, emptyRepeat);
    }
    tally.Print("grammar patterns");
}

}  // namespace
