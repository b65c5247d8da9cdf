// Conversions between code page 936 (GBK) and UTF-8, in every build: iconv on Linux
// (gbk_iconv.cpp), the system's code page 936 conversion on Windows (gbk_windows.cpp). The strict
// ones convert a text only when every character has a form on the other side that converts back to
// the same character, so nothing a tool writes can change on the way back; the lenient one never
// fails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace jv::gbk {

inline constexpr std::size_t kNone = std::string_view::npos;

// The offset of the first byte that does not belong to a well-formed UTF-8 character, or kNone.
std::size_t Utf8FormError(std::string_view text);
// The offset of the first byte at which the text stops being GBK as the catalog readers step it
// (ASCII, or a lead byte 0x81-0xFE with a trail byte 0x40-0x7E or 0x80-0xFE), or kNone.
std::size_t GbkFormError(std::string_view text);
// The number of bytes of the UTF-8 character at `at` (1 for a byte that starts none).
std::size_t Utf8CharSize(std::string_view text, std::size_t at);

struct Conversion {
    std::string text;              // the converted text, complete when failedAt is kNone
    std::size_t failedAt = kNone;  // offset in the input of the first character that does not convert
};

// UTF-8 to GBK.
Conversion FromUtf8(std::string_view utf8);
// GBK to UTF-8.
Conversion ToUtf8(std::string_view text);
// GBK to UTF-8 for showing: a byte that does not decode is written as \xNN.
std::string ToUtf8Escaped(std::string_view text);
// GBK to UTF-8 whatever the bytes: a character that does not decode becomes U+FFFD. A lead byte
// without a valid trail byte costs one replacement character and never the byte after it.
std::string ToUtf8Lenient(std::string_view text);

}  // namespace jv::gbk
