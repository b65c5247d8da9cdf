// The conversions between UTF-8 and GBK, in every build: through iconv natively and through the
// system's code page 936 under Wine, which must agree byte for byte.
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace {

// Describes one UTF-8 to GBK case. utf8FailsAt is the byte offset into utf8 where FromUtf8 stops;
// cases that do convert also check the trip back.
struct Case {
    const char* what;
    std::string utf8;
    std::string gbk;
    std::size_t utf8FailsAt;  // FromUtf8; kNone: converts
};

constexpr std::size_t kNone = jv::gbk::kNone;

TEST(GbkCodec, ConvertsEveryCharacterOrNamesTheFirstThatFails)
{
    // Failure offsets point at the first byte of the character that fails. "ab" followed by an
    // emoji fails at 2; 中 is three bytes, so the katakana dot after it fails at 3. The overlong
    // form and the surrogate both fail at 0.
    const Case cases[] = {
        {"ASCII", "group,code_1\t\"x\"", "group,code_1\t\"x\"", kNone},
        {"Chinese", "\xE5\xB7\xA5\xE5\x85\xB7\xE7\xAE\xB1", "\xB9\xA4\xBE\xDF\xCF\xE4", kNone},  // 工具箱
        {"full-width yen and tilde", "\xEF\xBF\xA5\xEF\xBD\x9E", "\xA3\xA4\xA1\xAB", kNone},
        {"GBK beyond GB2312", "\xE4\xB8\x9F", "\x81\x47", kNone},  // 丟
        {"euro sign: code page 936 writes 0x80, which the readers take as a lead byte", "a\xE2\x82\xAC", "", 1},
        {"emoji", "ab\xF0\x9F\x98\x80", "", 2},
        {"katakana middle dot", "\xE4\xB8\xAD\xE3\x83\xBB", "", 3},
        {"broken UTF-8", "ab\xE4\xB8", "", 2},
        {"overlong UTF-8", "\xC0\xAF", "", 0},
        {"UTF-8 surrogate", "\xED\xA0\x80", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const jv::gbk::Conversion to = jv::gbk::FromUtf8(c.utf8);
        EXPECT_EQ(to.failedAt, c.utf8FailsAt);
        // For failing cases only the offset is checked; the partial text is not compared.
        if (c.utf8FailsAt != kNone)
            continue;
        EXPECT_EQ(to.text, c.gbk);
        const jv::gbk::Conversion back = jv::gbk::ToUtf8(c.gbk);
        EXPECT_EQ(back.failedAt, kNone);
        EXPECT_EQ(back.text, c.utf8);
        // For valid GBK, the escaped reading must match the strict one exactly.
        EXPECT_EQ(jv::gbk::ToUtf8Escaped(c.gbk), c.utf8);
    }
}

// Strictly (the tools refuse), escaped (the checker shows), leniently (a link to the web player).
TEST(GbkCodec, ReadsGbkStrictlyAndShowsWhatDoesNotDecode)
{
    // U+FFFD encoded in UTF-8: the lenient reader puts it in place of each byte that does not
    // decode.
    const std::string kReplacement = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::string gbk;
        std::size_t failsAt;
        std::string shown;
        std::string lenient;
    } cases[] = {
        {"a lone lead byte at the end", "ab\xB9", 2, "ab\\xB9", "ab" + kReplacement},
        {"a lead byte before a byte below 0x40, read on its own", "\xB9\x21x", 0, "\\xB9!x", kReplacement + "!x"},
        {"a lead byte before a space", "\x81 x\xFE", 0, "\\x81 x\\xFE", kReplacement + " x" + kReplacement},
        {"0x80, a character only to code page 936", "a\x80", 1, "a\xE2\x82\xAC", "a\xE2\x82\xAC"},
        {"0xFF", "\xFF", 0, "\\xFF", kReplacement},
        {"a valid pair", "\xBD\xCC", kNone, "\xE6\x95\x99", "\xE6\x95\x99"},  // 教
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(jv::gbk::ToUtf8(c.gbk).failedAt, c.failsAt);
        EXPECT_EQ(jv::gbk::GbkFormError(c.gbk), c.failsAt);
        EXPECT_EQ(jv::gbk::ToUtf8Escaped(c.gbk), c.shown);
        EXPECT_EQ(jv::gbk::ToUtf8Lenient(c.gbk), c.lenient);
    }
}

// Each repeat is 7 UTF-8 bytes (two 3-byte characters and a space) and 5 GBK bytes. After 5000
// repeats, the emoji appended at offset 5000 × 7 = 35000 is where FromUtf8 must fail.
TEST(GbkCodec, LongTextsTakeTheWholeTextPathAndStillFindTheFailure)
{
    std::string utf8, text;
    for (int i = 0; i < 5000; ++i) {
        utf8 += "\xE5\x9B\xBE\xE5\xB1\x82 ";  // 图层
        text += "\xCD\xBC\xB2\xE3 ";
    }
    EXPECT_EQ(jv::gbk::FromUtf8(utf8).text, text);
    EXPECT_EQ(jv::gbk::ToUtf8(text).text, utf8);
    utf8 += "\xF0\x9F\x98\x80";
    EXPECT_EQ(jv::gbk::FromUtf8(utf8).failedAt, 35000u);
}

}  // namespace
