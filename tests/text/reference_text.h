// Byte-by-byte walks of the searching text operations, written for clarity, not speed. Tests and
// fuzzers compare the fast implementations with them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

// Lowers A–Z only, byte by byte. A second byte that falls in 0x41–0x5A is folded too, although the
// scans below never start a match on it.
inline unsigned char Fold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// The caller guarantees that at + needle.size() does not exceed text.size(); the loop does no
// bounds check of its own.
inline bool EqualAt(std::string_view text, std::size_t at, std::string_view needle, bool ignoreCase)
{
    for (std::size_t k = 0; k < needle.size(); ++k) {
        const auto a = static_cast<unsigned char>(text[at + k]);
        const auto b = static_cast<unsigned char>(needle[k]);
        if (ignoreCase ? Fold(a) != Fold(b) : a != b)
            return false;
    }
    return true;
}

// Any byte at or above 0x80 counts as the lead of a two-byte character. Scans jump over its second
// byte, so matches start only on character boundaries counted from where the scan began.
inline std::size_t Step(std::string_view text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]) >= 0x80 ? 2 : 1;
}

// Positions are 1-based. A start that is absent or at most 1 means byte 1, so start 3 on "abc"
// gives pos 2. Once pos is inside the text, an empty needle reports 1.
inline int FindText(std::string_view text, std::string_view needle, std::optional<int> start, bool ignoreCase)
{
    std::size_t pos = (start && *start > 1) ? static_cast<std::size_t>(*start - 1) : 0;
    if (pos >= text.size())
        return -1;
    if (needle.empty())
        return 1;
    while (pos < text.size() && text.size() - pos >= needle.size()) {
        if (EqualAt(text, pos, needle, ignoreCase))
            return static_cast<int>(pos + 1);
        // A lead byte in the last position leaves no further character to try, so the scan ends
        // with -1.
        if (Step(text, pos) == 2 && pos + 1 == text.size())
            return -1;
        pos += Step(text, pos);
    }
    return -1;
}

// A count that is absent or negative means every occurrence, and 0 means none. Bytes before the
// start are copied verbatim. Matches never overlap, because the scan resumes after each replaced
// span.
inline std::string ReplaceSubtext(std::string_view text, std::string_view oldSubtext, std::string_view newSubtext,
                                  std::optional<int> start, std::optional<int> count, bool caseSensitive)
{
    const std::size_t offset = (start && *start > 1) ? static_cast<std::size_t>(*start - 1) : 0;
    if (text.empty() || oldSubtext.empty() || offset >= text.size() || (count && *count == 0))
        return std::string(text);
    int left = (count && *count > 0) ? *count : -1;
    std::string out(text.substr(0, offset));
    std::size_t pos = offset;
    while (pos < text.size() && text.size() - pos >= oldSubtext.size()) {
        if (EqualAt(text, pos, oldSubtext, !caseSensitive)) {
            out.append(newSubtext);
            pos += oldSubtext.size();
            if (left > 0 && --left == 0)
                break;
        } else {
            // The min keeps a lone lead byte at the end from reading one byte past the text.
            const std::size_t n = std::min(Step(text, pos), text.size() - pos);
            out.append(text.substr(pos, n));
            pos += n;
        }
    }
    if (pos < text.size())
        out.append(text.substr(pos));
    return out;
}

// A maxPieces of 0 or less gives no pieces. Once maxPieces pieces exist, the rest of the text is
// dropped. A trailing delimiter adds no empty final piece, so "a||b|" splits into "a", "", "b".
inline std::vector<std::string> SplitText(std::string_view text, std::string_view delimiter,
                                          std::optional<int> maxPieces)
{
    std::vector<std::string> pieces;
    if (text.empty() || (maxPieces && *maxPieces <= 0))
        return pieces;
    if (delimiter.empty())
        return {std::string(text)};
    std::size_t pieceStart = 0, pos = 0;
    while (pos < text.size()) {
        if (text.size() - pos >= delimiter.size() && EqualAt(text, pos, delimiter, false)) {
            pieces.emplace_back(text.substr(pieceStart, pos - pieceStart));
            pos += delimiter.size();
            pieceStart = pos;
            if (maxPieces && static_cast<int>(pieces.size()) == *maxPieces)
                return pieces;
        } else {
            // A lone lead byte at the end stops the scan; the piece it belongs to is still added
            // after the loop.
            if (Step(text, pos) == 2 && pos + 1 == text.size())
                break;
            pos += Step(text, pos);
        }
    }
    if (pieceStart < text.size())
        pieces.emplace_back(text.substr(pieceStart));
    return pieces;
}

}  // namespace reference
