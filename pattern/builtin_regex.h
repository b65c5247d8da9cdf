// The program's own engine for the scripting component's regular expressions, on PCRE2: the
// component's pattern dialect translated to PCRE2's, its three options, its global iteration and its
// replacement syntax. It works on the UTF-16 text the component would receive, so positions count
// UTF-16 units as the component's do. Portable: no Windows headers.
//
// The dialect, as the component documents it:
// - "." matches every character but a line feed; "^" and "$" match at the ends of the subject, and
//   with multi-line also after and before each line feed ("$" never before a final line feed
//   otherwise);
// - ignoring case folds every cased character, not only ASCII letters;
// - \d \w \s and their negations are [0-9], [0-9A-Za-z_] and [ \f\n\r\t\v]; \b and \B are word
//   boundaries over those word characters;
// - escapes \f \n \r \t \v, \cX (a "c" without a control letter), \xHH and \uHHHH (the letter
//   alone without all their digits), octal \0 to \377 (a third digit that would pass 0377 stays a
//   digit), backreferences \1 to \99 (two digits when the pattern has that many groups, else one
//   and a digit; a number above the group count falls back to octal, 8 and 9 to the digit); a
//   backslash before any other character stands for that character; a backreference to a group
//   that took no part matches the empty text;
// - groups (...), (?:...), lookaheads (?=...) and (?!...), a repeated lookahead repeating like a
//   group; quantifiers * + ? {n} {n,} {n,m} up to 65535, each lazy with a following "?"; a "{"
//   that starts no quantifier is a literal;
// - classes with ranges and class escapes; [] matches nothing and [^] any character; a dash after
//   a class escape stands for itself, a range may not end in one;
// - global runs find every match from left to right; after an empty match the search goes on one
//   unit further, so it never stops on one place.
//
// Where PCRE2's rules stay apart from the component's: the captures inside a repeated group keep
// the values of the last repetition that set them (the component may clear them at each
// repetition); a repetition of a group that matches the empty text beyond the group's minimum is
// taken (the component refuses it and backtracks); and PCRE2's own limits refuse patterns nested
// deeper than 250 groups or compiled larger than 64K units, and give up matching after 10 million
// backtracking steps or 64 MB of backtracking memory, where "Execute" fails.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jv::regex {

struct Options {
    bool ignoreCase = false;
    bool multiline = false;
    bool global = false;
};

// A pattern in PCRE2's syntax, to be compiled with the options Pattern uses.
struct Translation {
    std::u16string pattern;
    // PCRE2's compiled code fails a repeated backreference to a group that took no part (which
    // must match the empty text, as its interpreter does); such patterns run on the interpreter.
    bool interpretOnly = false;
};

// Nothing when the component refuses the pattern.
std::optional<Translation> TranslatePattern(std::u16string_view pattern, bool ignoreCase);

// A span of the subject in UTF-16 units; start -1 for a capture group that took no part.
struct Span {
    int start = -1;
    int end = -1;
    bool Matched() const { return start >= 0; }
    int Length() const { return end - start; }
};

// The matches of one run, in order. Match numbers here are 0-based.
class MatchList {
public:
    MatchList() = default;
    explicit MatchList(int groups) : groups_(groups) { }

    int Count() const { return static_cast<int>(spans_.size() / Stride()); }
    int Groups() const { return groups_; }
    // Group 0 is the whole match. Out of range: a span that did not match.
    Span Group(int match, int group) const;

    void Append(const std::vector<Span>& groups);

private:
    std::size_t Stride() const { return static_cast<std::size_t>(groups_) + 1; }

    int groups_ = 0;
    std::vector<Span> spans_;  // groups_ + 1 per match
};

// A compiled pattern; immutable, so one can be shared by any number of holders on one thread.
class Pattern {
public:
    // Null when the component would refuse the pattern, or when PCRE2 refuses the translation
    // (a limit of its own: nesting, size, repeat counts); then `pcre2Error`, when given, receives
    // PCRE2's error number, or 0 when the translation itself refused the pattern.
    static std::shared_ptr<const Pattern> Compile(std::u16string_view pattern, Options options,
                                                  int* pcre2Error = nullptr);

    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    int Groups() const { return groups_; }

    // Every match (the first only, without global). Nothing when matching had to give up: a
    // pattern that backtracks past PCRE2's limits on this subject.
    std::optional<MatchList> Execute(std::u16string_view subject) const;
    // The subject with each match replaced by the replacement text, in which $1 to $99 stand for
    // capture groups, $& for the match, $` and $' for the text before and after it and $$ for a
    // dollar sign. Nothing when matching had to give up.
    std::optional<std::u16string> Replace(std::u16string_view subject, std::u16string_view replacement) const;

private:
    struct Code;
    Pattern(std::unique_ptr<Code> code, Options options, int groups);

    std::unique_ptr<Code> code_;
    Options options_;
    int groups_;
};

// The replacement text for one match, as Replace builds it.
void AppendReplacement(std::u16string& out, std::u16string_view replacement, std::u16string_view subject,
                       const MatchList& matches, int match);

}  // namespace jv::regex
