/*
 * Converts between UTF-8 and code page 936 (GBK) text and checks that both are well formed.
 * PlatformToGbk and PlatformFromGbk wrap the system converter: Windows code-page calls, or
 * elsewhere an iconv descriptor per thread. FromUtf8 and ToUtf8 first convert the whole text and
 * accept it only if converting back reproduces the input; otherwise ConvertChecked walks the text
 * character by character to report the offset of the first one that cannot convert. ToUtf8Escaped
 * and ToUtf8Lenient never fail, writing escapes or replacement bytes for what does not convert.
 */
#include "text/utf8.h"

#include "text/ascii.h"

#ifdef _WIN32
#include <windows.h>

#include <climits>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace jv::gbk {

namespace {

unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

#ifdef _WIN32

constexpr UINT kGbk = 936;

bool Convert(UINT from, UINT to, std::string_view in, std::string& out)
{
    out.clear();
    if (in.empty())
        return true;
    // The output is sized at four bytes per UTF-16 unit and every size is passed as int, so inputs
    // over a quarter of INT_MAX are refused rather than truncated.
    if (in.size() > INT_MAX / 4)
        return false;
    // Each input byte yields at most one UTF-16 unit, so the input length is enough room.
    std::wstring wide(in.size(), L'\0');
    const int units =
        MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), int(in.size()), wide.data(), int(wide.size()));
    if (units <= 0)
        return false;
    out.resize(std::size_t(units) * 4);
    BOOL usedDefault = FALSE;
    // Code page 936 must not fall back to a look-alike or to "?".
    const DWORD flags = to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    // WideCharToMultiByte requires a null used-default pointer for CP_UTF8, so the used-default
    // check is made only when converting to code page 936.
    const int n = WideCharToMultiByte(to, flags, wide.data(), units, out.data(), int(out.size()), nullptr,
                                      to == CP_UTF8 ? nullptr : &usedDefault);
    if (n <= 0 || usedDefault)
        return false;
    out.resize(std::size_t(n));
    return true;
}

bool PlatformToGbk(std::string_view utf8, std::string& out)
{
    return Convert(CP_UTF8, kGbk, utf8, out);
}

bool PlatformFromGbk(std::string_view text, std::string& out)
{
    return Convert(kGbk, CP_UTF8, text, out);
}

#else

// One conversion descriptor per direction and thread, opened on first use.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) { }
    ~Iconv()
    {
        // iconv_open reports failure as (iconv_t)-1, which must not be closed; Run then always
        // returns false.
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool Run(std::string_view in, std::string& out)
    {
        out.clear();
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return false;
        // Resets the shift state, which an earlier call on this reused descriptor may have left
        // mid-sequence.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char buffer[4096];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            // Output produced before an error is appended as well, so on failure out holds a
            // partial result.
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            // E2BIG only means the 4096-byte buffer filled; the loop drains it and continues. Any
            // other error, such as an invalid or truncated sequence, fails.
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t cd_;
};

bool PlatformToGbk(std::string_view utf8, std::string& out)
{
    // thread_local gives each thread its own stateful descriptor, opened on the first call and
    // closed at thread exit.
    thread_local Iconv cd("CP936", "UTF-8");
    return cd.Run(utf8, out);
}

bool PlatformFromGbk(std::string_view text, std::string& out)
{
    thread_local Iconv cd("UTF-8", "CP936");
    return cd.Run(text, out);
}

#endif

std::size_t GbkCharSize(std::string_view text, std::size_t at)
{
    // A high byte at the very end has no trail byte and counts as one byte.
    return Byte(text[at]) < 0x80 || at + 1 == text.size() ? 1 : 2;
}

// A lead byte followed by a byte that can end its character.
bool IsPair(std::string_view text, std::size_t at)
{
    const unsigned char lead = Byte(text[at]);
    // A lead of 0x80 or 0xFF, or a lead with no byte after it, forms no pair.
    if (lead < 0x81 || lead == 0xFF || at + 1 == text.size())
        return false;
    const unsigned char trail = Byte(text[at + 1]);
    return trail >= 0x40 && trail != 0x7F && trail != 0xFF;
}

// One character each way, and back again unchanged.
bool CharToGbk(std::string_view utf8, std::string& out)
{
    std::string back;
    // The round trip rejects a character the converter maps to bytes that do not convert back to
    // the same input.
    return PlatformToGbk(utf8, out) && GbkFormError(out) == kNone && PlatformFromGbk(out, back) && back == utf8;
}

bool CharFromGbk(std::string_view text, std::string& out)
{
    std::string back;
    return GbkFormError(text) == kNone && PlatformFromGbk(text, out) && PlatformToGbk(out, back) && back == text;
}

// The whole text at once, which is what nearly every call needs; then character by character to
// find the one that fails.
template <typename Whole, typename Char, typename Size>
Conversion ConvertChecked(std::string_view in, std::size_t formError, Whole whole, Char one, Size size)
{
    Conversion result;
    // A known form error skips the whole-text attempt and goes straight to the walk.
    if (formError == kNone && whole(in, result.text))
        return result;
    result.text.clear();
    std::string piece;
    for (std::size_t at = 0; at < in.size();) {
        // The walk steps with the same character sizes the form check used, so it meets formError
        // exactly; characters before it are converted and kept in text.
        if (at == formError) {
            result.failedAt = at;
            return result;
        }
        const std::size_t n = size(in, at);
        // ASCII is copied without calling the converter.
        if (Byte(in[at]) < 0x80) {
            result.text += in[at];
        } else if (one(in.substr(at, n), piece)) {
            result.text += piece;
        } else {
            // failedAt is the offset of the character's first byte; text holds the conversion of
            // everything before it.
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
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        // Example: E0 80 80 fails because its second byte is below 0xA0; ED A0 80 fails because
        // its second byte is above 0x9F.
        low = b == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = b == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 1;
    }
    // A truncated sequence or a second byte out of range gives 1, the same as an invalid lead;
    // callers tell ASCII apart by checking the byte first.
    if (text.size() - at < n || Byte(text[at + 1]) < low || Byte(text[at + 1]) > high)
        return 1;
    for (std::size_t i = 2; i < n; ++i)
        if ((Byte(text[at + i]) & 0xC0) != 0x80)
            return 1;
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
        // A high byte of size 1 means an invalid or truncated sequence.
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
        // Every failure returns the offset of the lead byte: a lead of 0x80 or 0xFF, a lead at the
        // end, or a bad trail below. Example: 0x81 0x30 gives 0.
        if (lead == 0x80 || lead == 0xFF || at + 1 == text.size())
            return at;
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
        return PlatformToGbk(in, out) && GbkFormError(out) == kNone && PlatformFromGbk(out, back) && back == in;
    };
    return ConvertChecked(utf8, Utf8FormError(utf8), whole, CharToGbk, Utf8CharSize);
}

Conversion ToUtf8(std::string_view text)
{
    const auto whole = [](std::string_view in, std::string& out) {
        std::string back;
        // This runs only when GbkFormError found nothing, so the input side needs no further form
        // check.
        return PlatformFromGbk(in, out) && PlatformToGbk(out, back) && back == in;
    };
    return ConvertChecked(text, GbkFormError(text), whole, CharFromGbk, GbkCharSize);
}

std::string ToUtf8Escaped(std::string_view text)
{
    std::string out;
    // No form check first: whatever the converter accepts as a whole is returned.
    if (PlatformFromGbk(text, out))
        return out;
    out.clear();
    std::string piece;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = GbkCharSize(text, at);
        if (Byte(text[at]) < 0x80) {
            out += text[at];
        } else if (PlatformFromGbk(text.substr(at, n), piece)) {
            out += piece;
        } else if (n == 2 && PlatformFromGbk(text.substr(at, 1), piece)) {
            out += piece;  // a one-byte character of the code page (0x80)
            at += 1;
            continue;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            // An unconvertible byte is written as \x and two upper-case hex digits, and the walk
            // advances one byte so its successor is tried as a lead.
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
    if (GbkFormError(text) == kNone && PlatformFromGbk(text, out))
        return out;
    out.clear();
    std::string piece;
    for (std::size_t at = 0; at < text.size();) {
        if (Byte(text[at]) < 0x80) {
            out += text[at++];
            continue;
        }
        // IsPair sets the length here, so a lead with a bad trail is replaced on its own and the
        // trail byte is read again as a character of its own.
        const std::size_t n = IsPair(text, at) ? 2 : 1;
        // A conversion that succeeds with no output is replaced too.
        if (PlatformFromGbk(text.substr(at, n), piece) && !piece.empty())
            out += piece;
        else
            out += "\xEF\xBF\xBD";
        at += n;
    }
    return out;
}

std::string PercentEncode(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three bytes per input byte is the most the encoding produces.
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const unsigned char b = Byte(c);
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

}  // namespace jv::gbk
