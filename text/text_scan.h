// The character-stepping search that every text primitive shares.
//
// A scan starts at a byte offset, which counts as a character boundary whatever precedes it, and
// steps one byte from a byte below 0x80 and two bytes from any other. Only the points the scan
// steps on may start a match. Internal to the text primitives and their readers.
#pragma once

#include <cstddef>
#include <string_view>

namespace textscan {

inline constexpr std::size_t kNone = std::string_view::npos;

// 0-based offset of the first scan point at or after `from` (from is itself a scan point) where
// the needle's bytes begin, or kNone. The needle must not be empty. With ignoreCase, ASCII
// letters compare equal to their other case, every other byte exactly.
std::size_t FindAt(std::string_view text, std::string_view needle, std::size_t from, bool ignoreCase);

}  // namespace textscan
