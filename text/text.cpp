/*
 * Implements the text primitives declared in text.h on top of textscan::FindAt: searching,
 * cutting, replacing, splitting, number parsing and formatting, and marker extraction. Positions
 * cross the interface 1-based and ScanOffset turns them into 0-based scan offsets, while FindFrom
 * turns FindAt's kNone back into -1. ReplaceFive and TextBetween build on ReplaceSubtext and
 * FindFrom. ToNumber runs text through NormaliseFullWidth before ParseLeadingDecimal, so
 * full-width and plain digits parse alike.
 */
#include "text/text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "text/text_scan.h"

namespace {

// Checked for in MarkerWithQuotes and rewritten case-sensitively, byte for byte.
constexpr std::string_view kQuoteMarker = "#引号";

constexpr unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

// 0-based offset where a scan given the optional 1-based start position begins.
std::size_t ScanOffset(std::optional<int> start)
{
    // Start 3 gives offset 2; a missing, 0, 1 or negative start gives 0, the beginning.
    return (start && *start > 1) ? static_cast<std::size_t>(*start - 1) : 0;
}

// Returns a 1-based position or -1. An offset at or past the end gives -1 before the needle is
// looked at, and only after that does an empty needle give 1, so FindText("", "") is -1.
int FindFrom(std::string_view text, std::string_view needle, std::size_t offset, bool ignoreCase)
{
    if (offset >= text.size())
        return -1;
    if (needle.empty())
        return 1;
    const std::size_t at = textscan::FindAt(text, needle, offset, ignoreCase);
    return at == textscan::kNone ? -1 : static_cast<int>(at + 1);
}

// A marker as used by TextBetween: "#引号" stands for a double quote. `storage` keeps the
// rewritten marker alive when one is needed.
std::string_view MarkerWithQuotes(std::string_view marker, std::string& storage)
{
    // Without the marker the caller's view comes back as is and storage is left untouched;
    // otherwise the returned view points into storage, which must outlive it.
    if (marker.find(kQuoteMarker) == std::string_view::npos)
        return marker;
    storage = ReplaceSubtext(marker, kQuoteMarker, "\"", {}, {}, true);
    return storage;
}

// Full-width ASCII of code page 936 read as plain ASCII.
std::string NormaliseFullWidth(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char lead = Byte(text[i]);
        // ASCII bytes pass through, and so does a high byte that ends the text, since it has no
        // trail byte to pair with.
        if (lead < 0x80 || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const unsigned char trail = Byte(text[i + 1]);
        // Both bytes of the pair are consumed together, so a trail byte is never read as a lead.
        ++i;
        if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
            // Subtracting 0x80 maps trail 0xA1..0xFE onto 0x21..0x7E; for example 0xA3 0xB1
            // becomes the single byte 0x31.
            out.push_back(static_cast<char>(trail - 0x80));
        } else if (lead == 0xA1 && trail == 0xA1) {
            out.push_back(' ');
        } else if (lead == 0xA1 && trail == 0xAB) {
            out.push_back('~');
        } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
            out.push_back('*');
        } else {
            // Any other pair is copied unchanged, both bytes.
            out.push_back(static_cast<char>(lead));
            out.push_back(static_cast<char>(trail));
        }
    }
    return out;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the leading decimal number the way the C library's strtod would in the "C" locale,
// restricted to decimal notation: no hexadecimal, infinity or NaN spellings.
double ParseLeadingDecimal(std::string_view s)
{
    std::size_t i = 0;
    // Skips space and the bytes 0x09..0x0D, as strtod does.
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    const std::size_t mantissa = i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    // No digit on either side of the point means no number: "-", "." and "abc" all give 0.
    if (digits == 0)
        return 0.0;
    std::size_t end = i;
    // An exponent counts only if at least one digit follows its optional sign; "5e" or "5e+" stops
    // before the 'e' and gives 5.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-'))
            ++k;
        if (k < s.size() && IsDigit(s[k])) {
            while (k < s.size() && IsDigit(s[k]))
                ++k;
            end = k;
        }
    }
    double value = 0.0;
    // from_chars gets exactly the checked span from mantissa to end, so any text after the number
    // is ignored.
    const auto [ptr, ec] = std::from_chars(s.data() + mantissa, s.data() + end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // The number has a non-zero digit (zero never overflows); tell overflow from underflow
        // by where its first significant digit stands.
        std::size_t firstSignificant = mantissa;
        while (firstSignificant < end && (s[firstSignificant] == '0' || s[firstSignificant] == '.'))
            ++firstSignificant;
        const std::size_t point = s.substr(mantissa, end - mantissa).find('.');
        // magnitude approximates the decimal exponent of the first significant digit: positive
        // when it stands before the point, zero or negative in a fraction.
        long long magnitude = 0;
        std::size_t intEnd = mantissa;
        while (intEnd < end && IsDigit(s[intEnd]))
            ++intEnd;
        if (firstSignificant < intEnd)
            magnitude = static_cast<long long>(intEnd - firstSignificant);
        else if (point != std::string_view::npos)
            magnitude = -static_cast<long long>(firstSignificant - (mantissa + point + 1));
        // Example "0.0001e-400": the first significant digit is the fourth after the point, so
        // magnitude is -3; the exponent adds -400, giving -403 and a result of 0.0. "1e400" gives
        // 1 + 400 and infinity.
        std::size_t e = s.find_first_of("eE", mantissa);
        if (e != std::string_view::npos && e < end) {
            const std::string_view exponent = s.substr(e + 1, end - e - 1);
            bool expNegative = !exponent.empty() && exponent[0] == '-';
            long long expValue = 0;
            for (char c : exponent) {
                if (IsDigit(c))
                    expValue = std::min<long long>(expValue * 10 + (c - '0'), 1'000'000'000);
            }
            magnitude += expNegative ? -expValue : expValue;
        }
        // Overflow yields infinity and underflow 0.0; the sign applied below makes them -infinity
        // or -0.0 for a negative input.
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    (void)ptr;
    return negative ? -value : value;
}

}  // namespace

int FindText(std::string_view text, std::string_view needle, std::optional<int> start, bool ignoreCase)
{
    return FindFrom(text, needle, ScanOffset(start), ignoreCase);
}

std::string TextLeft(std::string_view text, int count)
{
    if (count <= 0)
        return {};
    // substr clamps a count past the end, so TextLeft("abc", 10) is "abc".
    return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

std::string TextRight(std::string_view text, int count)
{
    if (count <= 0)
        return {};
    // Clamped so the substr start never underflows: TextRight("abc", 5) gives n = 3 and the whole
    // text.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(count));
    return std::string(text.substr(text.size() - n));
}

std::string ReplaceSubtext(std::string_view text, std::string_view oldSubtext, std::string_view newSubtext,
                           std::optional<int> start, std::optional<int> count, bool caseSensitive)
{
    const std::size_t offset = ScanOffset(start);
    // Nothing to do returns a copy of the text: an empty text or search, a start past the end, or
    // a count of 0.
    if (text.empty() || oldSubtext.empty() || offset >= text.size() || (count && *count == 0))
        return std::string(text);
    // A negative count also means no limit.
    int left = (count && *count > 0) ? *count : -1;  // -1: no limit
    // Bytes before the start position are copied unchanged and never searched.
    std::string out(text.substr(0, offset));
    std::size_t pos = offset;
    for (;;) {
        const std::size_t at = textscan::FindAt(text, oldSubtext, pos, !caseSensitive);
        if (at == textscan::kNone)
            break;
        out.append(text.substr(pos, at - pos));
        out.append(newSubtext);
        // Scanning resumes after the replaced match, so matches never overlap and inserted text is
        // never rescanned: "aaa" with "aa" -> "b" gives "ba".
        pos = at + oldSubtext.size();
        if (left > 0 && --left == 0)
            break;
    }
    out.append(text.substr(pos));
    return out;
}

std::string ReplaceFive(std::string_view text, std::optional<int> count, std::optional<int> start,
                        std::optional<bool> caseSensitive, std::string_view search1, std::string_view replacement1,
                        std::string_view search2, std::string_view replacement2, std::string_view search3,
                        std::string_view replacement3, std::string_view search4, std::string_view replacement4,
                        std::string_view search5, std::string_view replacement5)
{
    // A negative start is passed on, and ScanOffset treats it as the beginning.
    const int from = (start && *start != 0) ? *start : 1;
    const bool exact = caseSensitive.value_or(false);
    const std::string_view pairs[5][2] = {{search1, replacement1},
                                          {search2, replacement2},
                                          {search3, replacement3},
                                          {search4, replacement4},
                                          {search5, replacement5}};
    std::string result(text);
    for (const auto& pair : pairs)
        result = ReplaceSubtext(result, pair[0], pair[1], from, count, exact);
    return result;
}

TextArray SplitText(std::string_view text, std::string_view delimiter, std::optional<int> maxPieces)
{
    TextArray pieces;
    // An empty text gives no pieces at all, not one empty piece; a maximum of 0 or below also
    // gives none.
    if (text.empty() || (maxPieces && *maxPieces <= 0))
        return pieces;
    if (delimiter.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    // 0 stands for no limit.
    const std::size_t limit = maxPieces ? static_cast<std::size_t>(*maxPieces) : 0;
    std::size_t pos = 0;
    for (;;) {
        // The delimiter is always matched case-sensitively.
        const std::size_t at = textscan::FindAt(text, delimiter, pos, false);
        if (at == textscan::kNone)
            break;
        pieces.emplace_back(text.substr(pos, at - pos));
        pos = at + delimiter.size();
        // Reaching the limit returns at once and drops the rest of the text: "a,b,c" with a
        // maximum of 2 gives {"a", "b"}.
        if (limit && pieces.size() == limit)
            return pieces;
    }
    // A trailing delimiter adds no empty last piece ("a,b," gives two pieces), while a leading one
    // gives an empty first piece.
    if (pos < text.size())
        pieces.emplace_back(text.substr(pos));
    return pieces;
}

double ToNumber(std::string_view text)
{
    return ParseLeadingDecimal(NormaliseFullWidth(text));
}

std::string IntToText(std::int32_t value)
{
    // An int32 needs at most 11 characters, a sign and ten digits, so to_chars cannot run out of
    // room.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string RealToText(double value)
{
    // to_chars with general format and a precision is "%.13g" without the locale's decimal point.
    char buffer[64];
    // 13 significant digits; trailing zeros are dropped and exponent form is used for very large
    // or very small values, as with %g.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
    return std::string(buffer, result.ptr);
}

std::string BytesToText(const void* bytes, std::size_t count)
{
    if (!bytes || count == 0)
        return {};
    const char* begin = static_cast<const char*>(bytes);
    // The text ends at the first zero byte, or after count bytes if there is none.
    const void* zero = std::memchr(begin, 0, count);
    return std::string(begin, zero ? static_cast<const char*>(zero) : begin + count);
}

std::string BytesToText(std::string bytes)
{
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos) {
        bytes.resize(zero);
        // Asks to release the capacity beyond the cut.
        bytes.shrink_to_fit();
    }
    return bytes;
}

std::string_view TextBetweenView(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                                 std::optional<int> start, bool caseSensitive)
{
    std::string startStorage;
    std::string endStorage;
    // The storage strings only back rewritten markers; the result is always a view into text, so
    // it stays valid after they are destroyed.
    const std::string_view opening = MarkerWithQuotes(startMarker, startStorage);
    const std::string_view closing = MarkerWithQuotes(endMarker, endStorage);
    const std::size_t offset = ScanOffset(start);
    const int p = FindFrom(text, opening, offset, !caseSensitive);
    if (p == -1)
        return {};
    // With an empty opening marker p is 1 wherever the scan began, so the remainder is the
    // whole text.
    const std::string_view remainder = text.substr(static_cast<std::size_t>(p - 1) + opening.size());
    const int q = FindFrom(remainder, closing, offset, !caseSensitive);
    if (q == -1)
        return {};
    // q is 1-based within remainder, so q - 1 bytes precede the closing marker.
    return remainder.substr(0, static_cast<std::size_t>(q - 1));
}

std::string TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                        std::optional<int> start, bool caseSensitive)
{
    return std::string(TextBetweenView(text, startMarker, endMarker, start, caseSensitive));
}
