// The searches the checker runs for every node and every code of a catalog, done together in one
// pass over the document instead of one pass per name. They follow the program's readers exactly:
// ASCII letters fold, and a match starts only where a scan from the document's first byte steps
// (a byte of 0x80 or above takes the next byte with it).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CatalogScan {
public:
    static constexpr std::size_t kNone = std::string_view::npos;

    // `ends`: the ASCII bytes that Between will be asked to stop at.
    CatalogScan(std::string_view text, std::string_view ends);

    // For each marker (none empty), the 0-based offset of its first occurrence, letters folded,
    // for which accept(offset) holds (no accept: any), or kNone. What FindText(text, marker, {},
    // true) gives for each of them, in one pass for all.
    std::vector<std::size_t> FirstOccurrences(const std::vector<std::string>& markers,
                                              const std::function<bool(std::size_t)>& accept = {}) const;

    // What TextBetween gives once its opening marker of `markerSize` bytes is found at `at`: the
    // text after the marker up to the first `end` (one of the constructor's), or the empty text.
    std::string_view Between(std::size_t at, std::size_t markerSize, char end) const;

private:
    // Where a scan started at `from` first steps on the ASCII byte `end`, or kNone.
    std::size_t Next(std::size_t from, char end) const;

    std::string_view text_;
    std::string folded_;
    std::string ends_;
    // Per byte of ends_, the offsets where the scan from the first byte steps on it, ascending.
    std::vector<std::vector<std::size_t>> endPoints_;
};
