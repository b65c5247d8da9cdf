#include "pattern/builtin_regex.h"

#include <pcre2.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace jv::regex {

namespace {

// ---- Character sets --------------------------------------------------------------------------

constexpr std::uint32_t kLastUnit = 0xFFFF;

struct Range {
    std::uint32_t lo;
    std::uint32_t hi;
};

// A set of UTF-16 units as ranges; Normalized() sorts and merges them.
class CharSet {
public:
    CharSet() = default;
    CharSet(std::initializer_list<Range> ranges) : ranges_(ranges) { }

    void Add(std::uint32_t lo, std::uint32_t hi) { ranges_.push_back({lo, hi}); }
    void Add(const CharSet& other) { ranges_.insert(ranges_.end(), other.ranges_.begin(), other.ranges_.end()); }

    std::vector<Range> Normalized() const
    {
        std::vector<Range> sorted = ranges_;
        std::sort(sorted.begin(), sorted.end(), [](const Range& a, const Range& b) { return a.lo < b.lo; });
        std::vector<Range> merged;
        for (const Range& r : sorted) {
            if (!merged.empty() && r.lo <= merged.back().hi + 1)
                merged.back().hi = std::max(merged.back().hi, r.hi);
            else
                merged.push_back(r);
        }
        return merged;
    }

    CharSet Complement() const
    {
        CharSet out;
        std::uint32_t next = 0;
        for (const Range& r : Normalized()) {
            if (r.lo > next)
                out.Add(next, r.lo - 1);
            next = r.hi + 1;
        }
        if (next <= kLastUnit)
            out.Add(next, kLastUnit);
        return out;
    }

    CharSet Without(std::uint32_t unit) const
    {
        CharSet out;
        for (const Range& r : ranges_) {
            if (unit < r.lo || unit > r.hi) {
                out.Add(r.lo, r.hi);
                continue;
            }
            if (r.lo < unit)
                out.Add(r.lo, unit - 1);
            if (unit < r.hi)
                out.Add(unit + 1, r.hi);
        }
        return out;
    }

private:
    std::vector<Range> ranges_;
};

const CharSet kDigits = {{'0', '9'}};
const CharSet kSpaces = {{'\t', '\r'}, {' ', ' '}};  // \t \n \v \f \r and the space
const CharSet kWordCharacters = {{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}};

// Characters that PCRE2's case folding joins to characters the component keeps apart from them:
// the Kelvin, Angstrom and Ohm signs, the long s, the capital sharp s and the capital theta
// symbol. The component folds none of them to anything else. None is in code page 936, so the
// subjects never hold them; where a pattern names one, it is matched as itself only.
constexpr std::uint32_t kFoldedApart[] = {0x017F, 0x03F4, 0x1E9E, 0x2126, 0x212A, 0x212B};

bool IsFoldedApart(std::uint32_t unit)
{
    return std::find(std::begin(kFoldedApart), std::end(kFoldedApart), unit) != std::end(kFoldedApart);
}

// ---- Translation -------------------------------------------------------------------------------

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsOctal(char16_t c)
{
    return c >= u'0' && c <= u'7';
}

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

void AppendAscii(std::u16string& out, const char* text)
{
    for (; *text; ++text)
        out += static_cast<char16_t>(static_cast<unsigned char>(*text));
}

void AppendHex(std::u16string& out, std::uint32_t unit)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\x{%x}", static_cast<unsigned>(unit));
    AppendAscii(out, buffer);
}

// One class item: a single unit, or a set from a class escape.
struct ClassItem {
    bool isSet = false;
    std::uint32_t unit = 0;
    CharSet set;
};

class Translator {
public:
    Translator(std::u16string_view in, bool ignoreCase) : in_(in), ignoreCase_(ignoreCase) { }

    std::optional<Translation> Run()
    {
        groups_ = CountGroups();
        // What a quantifier here would repeat.
        enum class Before { Nothing, Assertion, Atom, Quantifier } before = Before::Nothing;
        struct Open {
            bool lookahead;
            std::size_t start;  // in out_
        };
        std::vector<Open> open;
        // The last lookahead written, while nothing follows it.
        std::size_t lookaheadStart = 0, lookaheadEnd = std::u16string::npos;
        while (pos_ < in_.size()) {
            const char16_t c = in_[pos_];
            switch (c) {
            case u'|':
                out_ += u'|';
                ++pos_;
                before = Before::Nothing;
                break;
            case u'(':
                if (At(1) == u'?') {
                    const char16_t kind = At(2);
                    if (kind != u':' && kind != u'=' && kind != u'!')
                        return std::nullopt;
                    open.push_back({kind != u':', out_.size()});
                    out_.append(in_.substr(pos_, 3));
                    pos_ += 3;
                } else {
                    open.push_back({false, out_.size()});
                    out_ += u'(';
                    ++pos_;
                }
                before = Before::Nothing;
                break;
            case u')':
                if (open.empty())
                    return std::nullopt;
                out_ += u')';
                if (open.back().lookahead) {
                    lookaheadStart = open.back().start;
                    lookaheadEnd = out_.size();
                }
                open.pop_back();
                ++pos_;
                before = Before::Atom;
                break;
            case u'^':
            case u'$':
                out_ += c;
                ++pos_;
                before = Before::Assertion;
                break;
            case u'*':
            case u'+':
            case u'?':
            case u'{': {
                const std::size_t start = pos_;
                const std::size_t written = out_.size();
                const bool afterBackreference = written == backreferenceEnd_;
                if (!ReadQuantifier()) {
                    // A brace that starts no quantifier is itself.
                    pos_ = start + 1;
                    AppendLiteral(u'{');
                    before = Before::Atom;
                    break;
                }
                if (before != Before::Atom)
                    return std::nullopt;
                if (!quantifierOk_)
                    return std::nullopt;
                interpretOnly_ = interpretOnly_ || afterBackreference;
                if (written == lookaheadEnd) {
                    // A repeated lookahead repeats as a group: PCRE2's compiled code mishandles
                    // some quantified assertions, and a group repeat means the same.
                    const std::u16string quantifier = out_.substr(written);
                    out_.resize(written);
                    out_.insert(lookaheadStart, u"(?:");
                    out_ += u')';
                    out_ += quantifier;
                }
                before = Before::Quantifier;
                break;
            }
            case u'[':
                if (!Class())
                    return std::nullopt;
                before = Before::Atom;
                break;
            case u'.':
                out_ += u'.';
                ++pos_;
                before = Before::Atom;
                break;
            case u'\\': {
                bool assertion = false;
                if (!Escape(assertion))
                    return std::nullopt;
                before = assertion ? Before::Assertion : Before::Atom;
                break;
            }
            default:
                AppendLiteral(c);
                ++pos_;
                before = Before::Atom;
                break;
            }
        }
        if (!open.empty())
            return std::nullopt;
        return Translation{std::move(out_), interpretOnly_};
    }

private:
    char16_t At(std::size_t offset) const { return pos_ + offset < in_.size() ? in_[pos_ + offset] : u'\0'; }
    bool Has(std::size_t offset) const { return pos_ + offset < in_.size(); }

    // Capturing groups in the whole pattern: every "(" outside a class and not escaped that is not
    // followed by "?". Backreferences may name a group that opens later.
    int CountGroups() const
    {
        int count = 0;
        bool inClass = false;
        for (std::size_t i = 0; i < in_.size(); ++i) {
            const char16_t c = in_[i];
            if (c == u'\\') {
                ++i;
            } else if (inClass) {
                if (c == u']')
                    inClass = false;
            } else if (c == u'[') {
                inClass = true;
                // "]" right after "[" or "[^" closes the class: [] and [^] are whole classes.
                if (i + 1 < in_.size() && in_[i + 1] == u'^')
                    ++i;
                if (i + 1 < in_.size() && in_[i + 1] == u']') {
                    ++i;
                    inClass = false;
                }
            } else if (c == u'(' && (i + 1 >= in_.size() || in_[i + 1] != u'?')) {
                ++count;
            }
        }
        return count;
    }

    // Reads * + ? {n} {n,} {n,m} and a lazy "?" after it, and writes it out. False, with nothing
    // written, for a brace that is no quantifier. A quantifier whose bounds are out of order or
    // beyond what PCRE2 repeats sets quantifierOk_ false.
    bool ReadQuantifier()
    {
        quantifierOk_ = true;
        const char16_t c = in_[pos_];
        if (c != u'{') {
            out_ += c;
            ++pos_;
        } else {
            std::size_t i = pos_ + 1;
            auto number = [&](std::uint64_t& value) {
                const std::size_t first = i;
                value = 0;
                while (i < in_.size() && IsDigit(in_[i])) {
                    value = std::min<std::uint64_t>(value * 10 + (in_[i] - u'0'), UINT32_MAX);
                    ++i;
                }
                return i > first;
            };
            std::uint64_t low = 0, high = 0;
            if (!number(low))
                return false;
            bool bounded = true;
            if (i < in_.size() && in_[i] == u',') {
                ++i;
                bounded = number(high);
                if (!bounded)
                    high = 0;
            } else {
                high = low;
            }
            if (i >= in_.size() || in_[i] != u'}')
                return false;
            pos_ = i + 1;
            // PCRE2 repeats at most 65535 times.
            constexpr std::uint64_t kMaxRepeat = 65535;
            if ((bounded && high < low) || low > kMaxRepeat || (bounded && high > kMaxRepeat))
                quantifierOk_ = false;
            char buffer[48];
            if (!bounded) {
                std::snprintf(buffer, sizeof buffer, "{%u,}", static_cast<unsigned>(low));
            } else {
                std::snprintf(buffer, sizeof buffer, "{%u,%u}", static_cast<unsigned>(low),
                              static_cast<unsigned>(high));
            }
            AppendAscii(out_, buffer);
        }
        if (pos_ < in_.size() && in_[pos_] == u'?') {
            out_ += u'?';
            ++pos_;
        }
        // A quantifier right after this one has nothing to repeat (PCRE2 would read "+" as
        // possessive and a second brace as another repeat).
        return true;
    }

    void AppendLiteral(std::uint32_t unit)
    {
        if (ignoreCase_ && IsFoldedApart(unit)) {
            AppendAscii(out_, "(?-i:");
            AppendHex(out_, unit);
            out_ += u')';
        } else if ((unit >= u'0' && unit <= u'9') || IsAsciiLetter(static_cast<char16_t>(unit)) || unit >= 0x80) {
            out_ += static_cast<char16_t>(unit);
        } else {
            AppendHex(out_, unit);
        }
    }

    // A class as PCRE2 sees it. Case folding in PCRE2 applies to the listed characters before a
    // negation, as the component's does; characters PCRE2 folds differently are left out (they
    // stand for themselves only, and no subject holds them).
    void AppendSet(const CharSet& set, bool negated)
    {
        CharSet listed = set;
        if (ignoreCase_) {
            for (std::uint32_t unit : kFoldedApart)
                listed = listed.Without(unit);
        }
        const std::vector<Range> ranges = listed.Normalized();
        if (ranges.empty()) {
            // [] matches nothing, [^] any unit.
            AppendAscii(out_, negated ? "[\\x{0}-\\x{ffff}]" : "[^\\x{0}-\\x{ffff}]");
            return;
        }
        out_ += u'[';
        if (negated)
            out_ += u'^';
        for (const Range& r : ranges) {
            AppendHex(out_, r.lo);
            if (r.hi != r.lo) {
                out_ += u'-';
                AppendHex(out_, r.hi);
            }
        }
        out_ += u']';
    }

    void AppendWordBoundary(bool boundary)
    {
        // Over [0-9A-Za-z_] only; PCRE2's own \b would count every Unicode letter as a word
        // character (its Unicode mode is on for case folding).
        constexpr const char* kWord = "[0-9A-Z_a-z]";
        char buffer[160];
        if (boundary)
            std::snprintf(buffer, sizeof buffer, "(?:(?<=%s)(?!%s)|(?<!%s)(?=%s))", kWord, kWord, kWord, kWord);
        else
            std::snprintf(buffer, sizeof buffer, "(?:(?<=%s)(?=%s)|(?<!%s)(?!%s))", kWord, kWord, kWord, kWord);
        AppendAscii(out_, buffer);
    }

    // \d \D \s \S \w \W as a set and whether it is negated.
    static bool ClassEscape(char16_t c, CharSet& set, bool& negated)
    {
        switch (c) {
        case u'd':
        case u'D':
            set = kDigits;
            break;
        case u's':
        case u'S':
            set = kSpaces;
            break;
        case u'w':
        case u'W':
            set = kWordCharacters;
            break;
        default:
            return false;
        }
        negated = c < u'a';
        return true;
    }

    // The escapes that stand for one character, shared by patterns and classes: \f \n \r \t \v,
    // \cX, \xHH, \uHHHH. pos_ is on the letter after the backslash. False when the letter is none
    // of them.
    bool CharacterEscape(std::uint32_t& unit)
    {
        const char16_t c = in_[pos_];
        switch (c) {
        case u'f':
            unit = 0x0C;
            break;
        case u'n':
            unit = 0x0A;
            break;
        case u'r':
            unit = 0x0D;
            break;
        case u't':
            unit = 0x09;
            break;
        case u'v':
            unit = 0x0B;
            break;
        case u'c':
            // A control letter; without one the "c" stands for itself.
            if (Has(1) && IsAsciiLetter(At(1))) {
                unit = At(1) % 32;
                pos_ += 2;
                return true;
            }
            unit = u'c';
            break;
        case u'x':
        case u'u': {
            // Exactly two or four hex digits; otherwise the letter stands for itself.
            const std::size_t digits = c == u'x' ? 2 : 4;
            std::uint32_t value = 0;
            std::size_t n = 0;
            for (; n < digits && Has(1 + n) && HexValue(At(1 + n)) >= 0; ++n)
                value = value * 16 + static_cast<std::uint32_t>(HexValue(At(1 + n)));
            if (n == digits) {
                unit = value;
                pos_ += 1 + digits;
                return true;
            }
            unit = c;
            break;
        }
        default:
            return false;
        }
        ++pos_;
        return true;
    }

    // An octal escape from pos_ (on its first digit, 0 to 7): up to three digits while the value
    // stays within 0377.
    std::uint32_t Octal()
    {
        std::uint32_t value = 0;
        for (int n = 0; n < 3 && pos_ < in_.size() && IsOctal(in_[pos_]); ++n) {
            const std::uint32_t next = value * 8 + (in_[pos_] - u'0');
            if (next > 0377)
                break;
            value = next;
            ++pos_;
        }
        return value;
    }

    // pos_ is on a backslash.
    bool Escape(bool& assertion)
    {
        if (!Has(1))
            return false;  // a lone backslash at the end
        ++pos_;
        const char16_t c = in_[pos_];
        CharSet set;
        bool negated = false;
        std::uint32_t unit = 0;
        if (c == u'b' || c == u'B') {
            AppendWordBoundary(c == u'b');
            ++pos_;
            assertion = true;
        } else if (ClassEscape(c, set, negated)) {
            AppendSet(set, negated);
            ++pos_;
        } else if (CharacterEscape(unit)) {
            AppendLiteral(unit);
        } else if (c >= u'1' && c <= u'9') {
            // A backreference when the pattern has that many groups (two digits first, then one);
            // otherwise an octal escape; 8 and 9 stand for themselves.
            const int one = c - u'0';
            const int two = Has(1) && IsDigit(At(1)) ? one * 10 + (At(1) - u'0') : -1;
            if (two > 0 && two <= groups_) {
                AppendBackreference(two);
                pos_ += 2;
            } else if (one <= groups_) {
                AppendBackreference(one);
                pos_ += 1;
            } else if (IsOctal(c)) {
                AppendLiteral(Octal());
            } else {
                AppendLiteral(c);
                ++pos_;
            }
        } else if (c == u'0') {
            AppendLiteral(Octal());
        } else {
            AppendLiteral(c);
            ++pos_;
        }
        return true;
    }

    void AppendBackreference(int group)
    {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "\\g{%d}", group);
        AppendAscii(out_, buffer);
        backreferenceEnd_ = out_.size();
    }

    // One item of a class, from pos_ (not on the closing bracket).
    bool ReadClassItem(ClassItem& item)
    {
        const char16_t c = in_[pos_];
        if (c != u'\\') {
            item.unit = c;
            ++pos_;
            return true;
        }
        if (!Has(1))
            return false;
        ++pos_;
        const char16_t e = in_[pos_];
        bool negated = false;
        if (ClassEscape(e, item.set, negated)) {
            if (negated)
                item.set = item.set.Complement();
            item.isSet = true;
            ++pos_;
        } else if (e == u'b') {
            item.unit = 0x08;  // a backspace inside a class
            ++pos_;
        } else if (CharacterEscape(item.unit)) {
        } else if (IsOctal(e)) {
            item.unit = Octal();
        } else {
            item.unit = e;
            ++pos_;
        }
        return true;
    }

    // pos_ is on "[".
    bool Class()
    {
        ++pos_;
        bool negated = false;
        if (pos_ < in_.size() && in_[pos_] == u'^') {
            negated = true;
            ++pos_;
        }
        CharSet set;
        for (;;) {
            if (pos_ >= in_.size())
                return false;
            if (in_[pos_] == u']') {
                ++pos_;
                break;
            }
            ClassItem first;
            if (!ReadClassItem(first))
                return false;
            const bool range = pos_ + 1 < in_.size() && in_[pos_] == u'-' && in_[pos_ + 1] != u']';
            if (!range) {
                first.isSet ? set.Add(first.set) : set.Add(first.unit, first.unit);
                continue;
            }
            ++pos_;
            ClassItem last;
            if (!ReadClassItem(last))
                return false;
            if (first.isSet) {
                // A class escape before the dash: no range, the dash is itself.
                set.Add(first.set);
                set.Add(u'-', u'-');
                last.isSet ? set.Add(last.set) : set.Add(last.unit, last.unit);
                continue;
            }
            if (last.isSet)
                return false;  // a range that ends in a class escape
            if (first.unit > last.unit)
                return false;
            set.Add(first.unit, last.unit);
        }
        AppendSet(set, negated);
        return true;
    }

    std::u16string_view in_;
    bool ignoreCase_;
    std::size_t pos_ = 0;
    int groups_ = 0;
    bool quantifierOk_ = true;
    bool interpretOnly_ = false;
    std::size_t backreferenceEnd_ = std::u16string::npos;  // where the last backreference ends in out_
    std::u16string out_;
};

// ---- Matching ----------------------------------------------------------------------------------

PCRE2_SPTR16 Units(std::u16string_view text)
{
    return reinterpret_cast<PCRE2_SPTR16>(text.data());
}

struct MatchDataDeleter {
    void operator()(pcre2_match_data_16* data) const { pcre2_match_data_free_16(data); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context_16* context) const { pcre2_match_context_free_16(context); }
};

// Work limits for one match attempt: PCRE2's own defaults allow 20 GB of backtracking memory.
constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;
constexpr std::uint32_t kMatchLimit = 10000000;

}  // namespace

std::optional<Translation> TranslatePattern(std::u16string_view pattern, bool ignoreCase)
{
    return Translator(pattern, ignoreCase).Run();
}

// ---- MatchList ---------------------------------------------------------------------------------

Span MatchList::Group(int match, int group) const
{
    if (match < 0 || match >= Count() || group < 0 || group > groups_)
        return {};
    return spans_[static_cast<std::size_t>(match) * Stride() + static_cast<std::size_t>(group)];
}

void MatchList::Append(const std::vector<Span>& groups)
{
    for (std::size_t g = 0; g < Stride(); ++g)
        spans_.push_back(g < groups.size() ? groups[g] : Span{});
}

// ---- Pattern -----------------------------------------------------------------------------------

struct Pattern::Code {
    pcre2_code_16* code = nullptr;
    ~Code() { pcre2_code_free_16(code); }
};

Pattern::Pattern(std::unique_ptr<Code> code, Options options, int groups)
    : code_(std::move(code)), options_(options), groups_(groups)
{ }

Pattern::~Pattern() = default;

std::shared_ptr<const Pattern> Pattern::Compile(std::u16string_view pattern, Options options, int* pcre2Error)
{
    if (pcre2Error)
        *pcre2Error = 0;
    const std::optional<Translation> translated = TranslatePattern(pattern, options.ignoreCase);
    if (!translated)
        return nullptr;

    std::unique_ptr<pcre2_compile_context_16, void (*)(pcre2_compile_context_16*)> context(
        pcre2_compile_context_create_16(nullptr), pcre2_compile_context_free_16);
    if (!context)
        return nullptr;
    // Only a line feed ends a line: for ".", and for "^" and "$" in multi-line mode.
    pcre2_set_newline_16(context.get(), PCRE2_NEWLINE_LF);

    // Unicode properties for case folding of every cased character (the translation spells out
    // \d \w \s \b, so nothing else depends on them); "$" only at the very end unless multi-line;
    // "^" after every line feed, a final one too, in multi-line mode; a backreference to a group
    // that took no part matches the empty text.
    std::uint32_t flags = PCRE2_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_UNSET_BACKREF;
    if (options.ignoreCase)
        flags |= PCRE2_CASELESS;
    if (options.multiline)
        flags |= PCRE2_MULTILINE | PCRE2_ALT_CIRCUMFLEX;

    int error = 0;
    PCRE2_SIZE offset = 0;
    auto code = std::make_unique<Code>();
    code->code =
        pcre2_compile_16(Units(translated->pattern), translated->pattern.size(), flags, &error, &offset, context.get());
    if (!code->code) {
        if (pcre2Error)
            *pcre2Error = error;
        return nullptr;
    }

    std::uint32_t captures = 0;
    pcre2_pattern_info_16(code->code, PCRE2_INFO_CAPTURECOUNT, &captures);
    // Without the JIT (refused, or a pattern only the interpreter runs) matching is slower, not different.
    if (!translated->interpretOnly)
        pcre2_jit_compile_16(code->code, PCRE2_JIT_COMPLETE);
    return std::shared_ptr<const Pattern>(new Pattern(std::move(code), options, static_cast<int>(captures)));
}

std::optional<MatchList> Pattern::Execute(std::u16string_view subject) const
{
    MatchList matches(groups_);
    if (subject.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    const std::unique_ptr<pcre2_match_data_16, MatchDataDeleter> data(
        pcre2_match_data_create_from_pattern_16(code_->code, nullptr));
    const std::unique_ptr<pcre2_match_context_16, MatchContextDeleter> context(pcre2_match_context_create_16(nullptr));
    if (!data || !context)
        return std::nullopt;
    pcre2_set_heap_limit_16(context.get(), kHeapLimitKiB);
    pcre2_set_match_limit_16(context.get(), kMatchLimit);

    std::vector<Span> groups(static_cast<std::size_t>(groups_) + 1);
    std::size_t from = 0;
    while (from <= subject.size()) {
        int rc = pcre2_match_16(code_->code, Units(subject), subject.size(), from, 0, data.get(), context.get());
        // The compiled code's stack is small; the interpreter keeps its backtracking on the heap.
        if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
            rc = pcre2_match_16(code_->code, Units(subject), subject.size(), from, PCRE2_NO_JIT, data.get(),
                                context.get());
        }
        if (rc == PCRE2_ERROR_NOMATCH)
            break;
        if (rc < 0)
            return std::nullopt;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(data.get());
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const PCRE2_SIZE start = ovector[2 * g];
            groups[g] =
                start == PCRE2_UNSET ? Span{} : Span{static_cast<int>(start), static_cast<int>(ovector[2 * g + 1])};
        }
        matches.Append(groups);
        if (!options_.global)
            break;
        // The next search starts where this match ended, one unit further after an empty match.
        const std::size_t end = static_cast<std::size_t>(groups[0].end);
        from = groups[0].Length() == 0 ? end + 1 : end;
    }
    return matches;
}

std::optional<std::u16string> Pattern::Replace(std::u16string_view subject, std::u16string_view replacement) const
{
    const std::optional<MatchList> matches = Execute(subject);
    if (!matches)
        return std::nullopt;
    std::u16string out;
    std::size_t copied = 0;
    for (int i = 0; i < matches->Count(); ++i) {
        const Span match = matches->Group(i, 0);
        out.append(subject.substr(copied, static_cast<std::size_t>(match.start) - copied));
        AppendReplacement(out, replacement, subject, *matches, i);
        copied = static_cast<std::size_t>(match.end);
    }
    out.append(subject.substr(copied));
    return out;
}

void AppendReplacement(std::u16string& out, std::u16string_view replacement, std::u16string_view subject,
                       const MatchList& matches, int match)
{
    const Span whole = matches.Group(match, 0);
    auto appendSpan = [&](Span span) {
        if (span.Matched())
            out.append(subject.substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.Length())));
    };
    const int groups = matches.Groups();
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char16_t c = replacement[i];
        if (c != u'$' || i + 1 >= replacement.size()) {
            out += c;
            continue;
        }
        const char16_t next = replacement[i + 1];
        if (next == u'$') {
            out += u'$';
            ++i;
        } else if (next == u'&') {
            appendSpan(whole);
            ++i;
        } else if (next == u'`') {
            out.append(subject.substr(0, static_cast<std::size_t>(whole.start)));
            ++i;
        } else if (next == u'\'') {
            out.append(subject.substr(static_cast<std::size_t>(whole.end)));
            ++i;
        } else if (IsDigit(next)) {
            // Two digits when they name a group, else one; a number naming no group is left as
            // it is written.
            const int one = next - u'0';
            const int two =
                i + 2 < replacement.size() && IsDigit(replacement[i + 2]) ? one * 10 + (replacement[i + 2] - u'0') : -1;
            if (two >= 1 && two <= groups) {
                appendSpan(matches.Group(match, two));
                i += 2;
            } else if (one >= 1 && one <= groups) {
                appendSpan(matches.Group(match, one));
                ++i;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
}

}  // namespace jv::regex
