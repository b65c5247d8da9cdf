/*
 * Looks up markers in a code page 936 text without splitting its double-byte characters: every
 * scan steps one byte past a byte below 0x80 and two past any other, so a match or end byte is
 * only taken at a character's first byte. The constructor keeps the text, an ASCII-lowercased copy
 * for case-insensitive matching, and for each end character the ascending offsets where it starts
 * a character. FirstOccurrences finds the first offset of many markers in one pass over the folded
 * copy, and Next and Between use the recorded offsets to find where a span closes.
 */
#include "catalog/catalog_scan.h"

#include <algorithm>
#include <bitset>
#include <map>
#include <unordered_map>

#include "text/ascii.h"

namespace {

unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

// "分类1" steps through offsets 0, 2 and 4: two bytes for each Chinese character, one for the digit.
std::size_t Step(char c)
{
    return Byte(c) < 0x80 ? 1 : 2;
}

// The markers of one length, by their folded bytes.
struct SameLength {
    // Markers with the same folded text, duplicates or case variants, share one entry, so all of
    // them get the same offset.
    std::unordered_map<std::string_view, std::vector<std::size_t>> markers;  // folded -> indexes
    std::bitset<256> lastBytes;
};

}  // namespace

CatalogScan::CatalogScan(std::string_view text, std::string_view ends)
    : text_(text), folded_(text), ends_(ends), endPoints_(ends.size())
{
    std::transform(folded_.begin(), folded_.end(), folded_.begin(), jv::AsciiLower);
    // A trail byte equal to an end character is stepped over and never recorded.
    for (std::size_t i = 0; i < text_.size(); i += Step(text_[i])) {
        const std::size_t end = ends_.find(text_[i]);
        if (end != std::string::npos)
            endPoints_[end].push_back(i);
    }
}

std::vector<std::size_t> CatalogScan::FirstOccurrences(const std::vector<std::string>& markers,
                                                       const std::function<bool(std::size_t)>& accept) const
{
    std::vector<std::size_t> first(markers.size(), kNone);
    std::vector<std::string> folded(markers.size());
    std::map<std::size_t, SameLength> byLength;
    std::bitset<256> firstBytes;
    for (std::size_t m = 0; m < markers.size(); ++m) {
        if (markers[m].empty())
            continue;
        folded[m] = markers[m];
        std::transform(folded[m].begin(), folded[m].end(), folded[m].begin(), jv::AsciiLower);
        // std::map keeps lengths ascending, so the length check below can stop at the first one
        // that no longer fits.
        SameLength& group = byLength[folded[m].size()];
        group.markers[folded[m]].push_back(m);
        group.lastBytes.set(Byte(folded[m].back()));
        firstBytes.set(Byte(folded[m][0]));
    }
    const std::size_t size = folded_.size();
    for (std::size_t at = 0; at < size; at += Step(text_[at])) {
        if (!firstBytes.test(Byte(folded_[at])))
            continue;
        for (auto& [length, group] : byLength) {
            if (length > size - at)
                break;
            if (!group.lastBytes.test(Byte(folded_[at + length - 1])))
                continue;
            const auto found = group.markers.find(std::string_view(folded_).substr(at, length));
            // A rejected offset leaves the marker waiting for a later occurrence.
            if (found == group.markers.end() || (accept && !accept(at)))
                continue;
            for (const std::size_t m : found->second)
                first[m] = at;
            // Erasing it means each marker keeps its earliest accepted offset.
            group.markers.erase(found);  // later occurrences are not wanted
        }
    }
    return first;
}

std::size_t CatalogScan::Next(std::size_t from, char end) const
{
    // Step like the scan from `from` until it lands on a byte below 0x80. The byte after that one
    // is a point of the scan from the first byte too, so from there on both step alike.
    std::size_t at = from;
    while (at < text_.size() && Byte(text_[at]) >= 0x80)
        at += 2;
    if (at >= text_.size())
        return kNone;
    if (text_[at] == end)
        return at;
    // end must be one of the constructor's end characters; its offsets are sorted, so lower_bound
    // finds the first one after at.
    const std::vector<std::size_t>& points = endPoints_[ends_.find(end)];
    const auto next = std::lower_bound(points.begin(), points.end(), at + 1);
    return next == points.end() ? kNone : *next;
}

std::string_view CatalogScan::Between(std::size_t at, std::size_t markerSize, char end) const
{
    if (at == kNone)
        return {};
    const std::size_t start = at + markerSize;
    if (start >= text_.size())
        return {};
    const std::size_t stop = Next(start, end);
    // No end character after start gives an empty view, not the rest of the text; at 10 and
    // markerSize 6 with the end at 30 give the 14 bytes from offset 16.
    return stop == kNone ? std::string_view() : text_.substr(start, stop - start);
}
