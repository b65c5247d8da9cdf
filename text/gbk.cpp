/*
 * Converts between GBK and UTF-8 on top of the platform's whole-text conversion, and accepts a
 * result only if it converts back to the same bytes. Utf8FormError and GbkFormError find the first
 * malformed byte. ConvertChecked first tries the whole text at once. If that fails, it steps
 * character by character to find the offset of the first character that is malformed, refused by
 * the system or changed on the way back. ToUtf8Escaped and ToUtf8Lenient never fail: they write
 * \xNN or U+FFFD for bytes that do not decode.
 */
#include "text/gbk.h"

#include "text/gbk_system.h"

namespace jv::gbk {

namespace {

unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

// Any byte of 0x80 or more takes the next byte with it, whatever that byte is, unless it is the
// last byte, so this step size checks nothing by itself.
std::size_t GbkCharSize(std::string_view text, std::size_t at)
{
    return Byte(text[at]) < 0x80 || at + 1 == text.size() ? 1 : 2;
}

// A lead byte followed by a byte that can end its character.
bool IsPair(std::string_view text, std::size_t at)
{
    const unsigned char lead = Byte(text[at]);
    // Leads 0x80 and 0xFF, and a lead in the last position, start no pair, so ToUtf8Lenient
    // replaces that single byte and reads the next byte afresh.
    if (lead < 0x81 || lead == 0xFF || at + 1 == text.size())
        return false;
    const unsigned char trail = Byte(text[at + 1]);
    return trail >= 0x40 && trail != 0x7F && trail != 0xFF;
}

// One character each way, and back again unchanged.
bool CharToGbk(std::string_view utf8, std::string& out)
{
    std::string back;
    // A character passes only if its GBK form is well formed and converts back to exactly the same
    // UTF-8 bytes, so a system mapping that is not one-to-one is refused.
    return system::ToGbk(utf8, out) && GbkFormError(out) == kNone && system::FromGbk(out, back) && back == utf8;
}

bool CharFromGbk(std::string_view text, std::string& out)
{
    std::string back;
    return GbkFormError(text) == kNone && system::FromGbk(text, out) && system::ToGbk(out, back) && back == text;
}

// The whole text at once, which is what nearly every call needs; then character by character to
// find the one that fails.
template <typename Whole, typename Char, typename Size>
Conversion ConvertChecked(std::string_view in, std::size_t formError, Whole whole, Char one, Size size)
{
    Conversion result;
    // On malformed input the whole-text attempt is skipped, and the loop stops at formError. For
    // example, GBK "ab\x80c" has formError 2: the loop copies "ab", then sets failedAt to 2.
    if (formError == kNone && whole(in, result.text))
        return result;
    // From here on, text holds the converted prefix before failedAt.
    result.text.clear();
    std::string piece;
    for (std::size_t at = 0; at < in.size();) {
        if (at == formError) {
            result.failedAt = at;
            return result;
        }
        const std::size_t n = size(in, at);
        // ASCII is copied byte for byte without asking the system.
        if (Byte(in[at]) < 0x80) {
            result.text += in[at];
        } else if (one(in.substr(at, n), piece)) {
            result.text += piece;
        } else {
            result.failedAt = at;
            return result;
        }
        at += n;
    }
    return result;
}

}  // namespace

std::size_t Utf8CharSize(std::string_view text, std::size_t at)
{
    const unsigned char b = Byte(text[at]);
    std::size_t n = 1;
    // Narrowed below for the first bytes E0, ED, F0 and F4; every later byte only has to be
    // 0x80-0xBF.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = b == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 1;
    }
    // A truncated character or an out-of-range second byte counts as one bad byte. For example, E0
    // 80 80 fails because 0x80 is below 0xA0.
    if (text.size() - at < n || Byte(text[at + 1]) < low || Byte(text[at + 1]) > high)
        return 1;
    for (std::size_t i = 2; i < n; ++i) {
        if ((Byte(text[at + i]) & 0xC0) != 0x80)
            return 1;
    }
    return n;
}

std::size_t Utf8FormError(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        if (Byte(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t n = Utf8CharSize(text, at);
        if (n == 1)
            return at;
        at += n;
    }
    return kNone;
}

std::size_t GbkFormError(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        const unsigned char lead = Byte(text[at]);
        if (lead < 0x80)
            continue;
        if (lead == 0x80 || lead == 0xFF || at + 1 == text.size())
            return at;
        // The trail is consumed here, and the loop's ++at moves past it. A bad trail is reported
        // at the lead: "\x81\x30" returns 0.
        const unsigned char trail = Byte(text[++at]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF)
            return at - 1;
    }
    return kNone;
}

Conversion FromUtf8(std::string_view utf8)
{
    const auto whole = [](std::string_view in, std::string& out) {
        std::string back;
        // The system's GBK output must also step as the catalog readers step it, or the text is
        // refused.
        return system::ToGbk(in, out) && GbkFormError(out) == kNone && system::FromGbk(out, back) && back == in;
    };
    return ConvertChecked(utf8, Utf8FormError(utf8), whole, CharToGbk, Utf8CharSize);
}

Conversion ToUtf8(std::string_view text)
{
    const auto whole = [](std::string_view in, std::string& out) {
        std::string back;
        // No form check on the output is needed here, because ConvertChecked calls this only when
        // the GBK input has no form error.
        return system::FromGbk(in, out) && system::ToGbk(out, back) && back == in;
    };
    return ConvertChecked(text, GbkFormError(text), whole, CharFromGbk, GbkCharSize);
}

std::string ToUtf8Escaped(std::string_view text)
{
    std::string out;
    // No form check here: whatever the system decodes whole is shown as it is.
    if (system::FromGbk(text, out))
        return out;
    out.clear();
    std::string piece;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = GbkCharSize(text, at);
        if (Byte(text[at]) < 0x80) {
            out += text[at];
        } else if (system::FromGbk(text.substr(at, n), piece)) {
            out += piece;
        } else if (n == 2 && system::FromGbk(text.substr(at, 1), piece)) {
            out += piece;  // a one-byte character of the code page (0x80)
            at += 1;
            continue;
        } else {
            // Only one byte is escaped, so the byte after it gets its own chance. For example,
            // byte 0xFF becomes the four characters \xFF.
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[Byte(text[at]) >> 4];
            out += kHex[Byte(text[at]) & 15];
            at += 1;
            continue;
        }
        at += n;
    }
    return out;
}

std::string ToUtf8Lenient(std::string_view text)
{
    std::string out;
    if (GbkFormError(text) == kNone && system::FromGbk(text, out))
        return out;
    out.clear();
    std::string piece;
    for (std::size_t at = 0; at < text.size();) {
        if (Byte(text[at]) < 0x80) {
            out += text[at++];
            continue;
        }
        const std::size_t n = IsPair(text, at) ? 2 : 1;
        // An empty result also counts as a failure, so each undecoded byte or pair yields exactly
        // one U+FFFD.
        if (system::FromGbk(text.substr(at, n), piece) && !piece.empty())
            out += piece;
        else
            out += "\xEF\xBF\xBD";
        at += n;
    }
    return out;
}

}  // namespace jv::gbk
