// Compares the fast searching primitives with plain byte walks and runs the rest for crashes.
// Input: flags byte, start byte, count byte, needle length byte, needle, text.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "tests/text/reference_text.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Four header bytes come before the needle and text.
    if (size < 4)
        return 0;
    const bool ignoreCase = data[0] & 1;
    // The start and count bytes are read as signed, so negative values are exercised too.
    const std::optional<int> start =
        (data[0] & 2) ? std::optional<int>(static_cast<std::int8_t>(data[1])) : std::nullopt;
    const std::optional<int> count =
        (data[0] & 4) ? std::optional<int>(static_cast<std::int8_t>(data[2])) : std::nullopt;
    // The needle length is the fourth byte modulo 16, limited to the bytes that follow: 35 gives
    // 3.
    const std::size_t needleLength = std::min<std::size_t>(data[3] % 16, size - 4);
    const std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
    const std::string_view needle = rest.substr(0, needleLength);
    const std::string_view text = rest.substr(needleLength);

    // Each fast search must match the reference byte walk exactly for the same arguments.
    if (FindText(text, needle, start, ignoreCase) != reference::FindText(text, needle, start, ignoreCase))
        std::abort();
    if (ReplaceSubtext(text, needle, "<>", start, count, !ignoreCase) !=
        reference::ReplaceSubtext(text, needle, "<>", start, count, !ignoreCase))
        std::abort();
    if (SplitText(text, needle, count) != reference::SplitText(text, needle, count))
        std::abort();

    // The closing marker is the needle's second half: abcd gives cd, abc gives bc, and a one-byte
    // needle closes on itself.
    const std::string between = TextBetween(text, needle, needle.substr(needleLength / 2), start, !ignoreCase);
    // The owning and view forms of TextBetween must cut the same text.
    if (between.size() > text.size() ||
        TextBetweenView(text, needle, needle.substr(needleLength / 2), start, !ignoreCase) != between)
        std::abort();
    // Counts of any sign, even beyond the text's length, must never give more than the text.
    if (TextLeft(text, static_cast<std::int8_t>(data[1])).size() > text.size() ||
        TextRight(text, static_cast<std::int8_t>(data[2])).size() > text.size())
        std::abort();
    // Any bytes, numeric or not, must convert to a number that is not NaN.
    const double number = ToNumber(text);
    if (std::isnan(number))
        std::abort();
    (void)RealToText(number);
    (void)IntToText(static_cast<std::int32_t>(size * 2654435761u));
    // The converted text must never be longer than the input bytes.
    if (BytesToText(data, size).size() > size)
        std::abort();
    return 0;
}
