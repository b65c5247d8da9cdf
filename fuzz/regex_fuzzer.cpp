// Runs the built-in engine over arbitrary patterns and subjects. The translation must give PCRE2 a
// pattern it accepts (short of PCRE2's own limits), and every run must give ordered matches inside
// the subject. Input: options byte, pattern length byte, then the pattern and the subject, one
// unit per byte (bytes from 0x80 stand for a table of characters the dialect treats specially).
#include <pcre2.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "pattern/builtin_regex.h"

namespace {

constexpr char16_t kWide[] = {
    0x4E2D, 0x6587, 0xFF21, 0xFF41, 0x0391, 0x03B1, 0x2160, 0x2170, 0x212A, 0x017F, 0x3000,
    0x00A0, 0x00E9, 0x00C9, 0x2126, 0x03C9, 0x03F4, 0x03B8, 0x1E9E, 0x00DF, 0xD800, 0xDC00,
    0xFFFF, 0x0085, 0x2028, 0x000B, 0x0000, 0x0130, 0x0131, 0x0410, 0x0430, 0x20AC,
};

std::u16string Units(const std::uint8_t* data, std::size_t size)
{
    std::u16string out;
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
        out += data[i] < 0x80 ? static_cast<char16_t>(data[i]) : kWide[data[i] % std::size(kWide)];
    return out;
}

bool IsLimit(int error)
{
    switch (error) {
    case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP:
    case PCRE2_ERROR_PATTERN_TOO_LARGE:
    case PCRE2_ERROR_PATTERN_TOO_COMPLICATED:
    case PCRE2_ERROR_HEAP_FAILED:
    case PCRE2_ERROR_TOO_MANY_CAPTURES:
        return true;
    default:
        return false;
    }
}

void CheckMatches(const jv::regex::MatchList& matches, std::size_t length, bool global)
{
    if (!global && matches.Count() > 1)
        std::abort();
    int previousStart = -1, previousEnd = 0;
    for (int i = 0; i < matches.Count(); ++i) {
        for (int g = 0; g <= matches.Groups(); ++g) {
            const jv::regex::Span span = matches.Group(i, g);
            if (g == 0 && !span.Matched())
                std::abort();
            if (span.Matched() && (span.start > span.end || static_cast<std::size_t>(span.end) > length))
                std::abort();
        }
        const jv::regex::Span match = matches.Group(i, 0);
        // Matches never overlap, and an empty one never repeats its place.
        if (match.start < previousEnd || match.start <= previousStart)
            std::abort();
        previousStart = match.start;
        previousEnd = match.end;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const jv::regex::Options options{(data[0] & 1) != 0, (data[0] & 2) != 0, (data[0] & 4) != 0};
    const std::size_t patternLength = std::min<std::size_t>(data[1], size - 2);
    const std::u16string pattern = Units(data + 2, patternLength);
    // Short subjects keep runaway backtracking within the fuzzer's time per input.
    const std::u16string subject = Units(data + 2 + patternLength, std::min<std::size_t>(size - 2 - patternLength, 48));

    int error = 0;
    const auto compiled = jv::regex::Pattern::Compile(pattern, options, &error);
    if (!compiled) {
        if (error != 0 && !IsLimit(error))
            std::abort();  // a translation PCRE2 cannot read
        return 0;
    }
    const auto matches = compiled->Execute(subject);
    if (matches) {
        CheckMatches(*matches, subject.size(), options.global);
        if (matches->Groups() != compiled->Groups())
            std::abort();
    }
    const auto replaced = compiled->Replace(subject, u"<$1|$&|$`|$'|$$|$12>");
    if (replaced.has_value() != matches.has_value())
        std::abort();
    return 0;
}
