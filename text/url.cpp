/*
 * Percent-encodes a byte string for a URL: letters, digits and "-", "_", ".", "~" stay as they
 * are, and every other byte becomes % plus two upper-case hex digits.
 */
#include "text/url.h"

#include "text/ascii.h"

namespace jv::url {

std::string PercentEncode(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (IsAsciiLetter(b) || (b >= '0' && b <= '9') || b == '-' || b == '_' || b == '.' || b == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

}  // namespace jv::url
