// The awkward corners of what spreadsheets export as CSV.
#include "tools/catalog_make/csv_reader.h"

#include <gtest/gtest.h>

using namespace catalogmake;

namespace {

// Records written as "a|b|c" per record, each field followed by @line when it starts on another
// line than its record.
std::string Layout(const CsvTable& table)
{
    std::string out;
    for (const CsvRecord& record : table.records) {
        // A record's line is the line on which it starts.
        out += std::to_string(record.line) + ":";
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            out += (i ? "|" : "") + record.fields[i].text;
            // A field starts on a later line when an earlier quoted field of the same record holds
            // a line break.
            if (record.fields[i].line != record.line)
                out += "@" + std::to_string(record.fields[i].line);
        }
        out += "\n";
    }
    return out;
}

// Writes the UTF-16LE byte order mark, then each code unit low byte first; a character beyond the
// basic plane arrives from the u16 literal as two surrogate units.
std::string Utf16Le(std::u16string_view text)
{
    std::string out = "\xFF\xFE";
    for (const char16_t c : text) {
        out += char(c & 0xFF);
        out += char(c >> 8);
    }
    return out;
}

TEST(ReadCsv, ReadsWhatSpreadsheetsWrite)
{
    // All layouts are UTF-8, whatever the input's encoding; a GBK file's text comes back
    // converted.
    const struct {
        const char* what;
        std::string bytes;
        std::string encoding;
        std::string layout;
    } cases[] = {
        {"UTF-8 with a byte order mark and CRLF", "\xEF\xBB\xBFgroup,code\r\n\xE7\xBB\x84,1\r\n", "UTF-8",
         "1:group|code\n2:\xE7\xBB\x84|1\n"},
        {"UTF-8 without a mark, no line break at the end", "a,b\nc,d", "UTF-8", "1:a|b\n2:c|d\n"},
        {"GBK", "a,\xD7\xE9\r\nb,\xB9\xA4\xBE\xDF\r\n", "GBK", "1:a|\xE7\xBB\x84\n2:b|\xE5\xB7\xA5\xE5\x85\xB7\n"},
        {"quoted delimiters, doubled quotes and line breaks",
         "x,\"a,b\"\r\n\"say \"\"hi\"\"\",\"two\r\nlines\",z\r\nend\r\n", "UTF-8",
         "1:x|a,b\n2:say \"hi\"|two\r\nlines|z@3\n4:end\n"},
        {"a field that starts on a later line", "a,\"1\n2\",\"3\n4\",b\nc", "UTF-8", "1:a|1\n2|3\n4@2|b@3\n4:c\n"},
        {"trailing empty columns and empty lines", "a,b,,\n\n,,,\nc,d,,\n", "UTF-8", "1:a|b||\n2:\n3:|||\n4:c|d||\n"},
        {"tab-separated, commas inside fields", "a\tb,c\td\n1\t2,3\t4\n", "UTF-8", "1:a|b,c|d\n2:1|2,3|4\n"},
        {"comma-separated, a tab inside a field", "a,b\tc,d\n", "UTF-8", "1:a|b\tc|d\n"},
        {"old Macintosh line ends", "a,b\rc,d\r", "UTF-8", "1:a|b\n2:c|d\n"},
        {"a quote inside a field that is not quoted stays", "5\" screen,x\n", "UTF-8", "1:5\" screen|x\n"},
        {"UTF-16 \"Unicode text\" with tabs", Utf16Le(u"group\tname\r\n\u7EC4\t\U0001F600\r\n"), "UTF-16LE",
         "1:group|name\n2:\xE7\xBB\x84|\xF0\x9F\x98\x80\n"},
        {"an empty file", "", "UTF-8", ""},
        // 风景,磨皮 in GBK: 景 and 皮 look like UTF-8 (E7 BE B0, C6 A4), 风 does not.
        {"GBK where some pairs look like UTF-8", "\xB7\xE7\xBE\xB0,\xC4\xA5\xC6\xA4,101\n", "GBK",
         "1:\xE9\xA3\x8E\xE6\x99\xAF|\xE7\xA3\xA8\xE7\x9A\xAE|101\n"},
        {"GBK whose only Chinese also reads as two-byte UTF-8", "a,\xC4\xA5\xC6\xA4\n", "GBK",
         "1:a|\xE7\xA3\xA8\xE7\x9A\xAE\n"},
        {"UTF-8 with Chinese and a Latin letter", "a,caf\xC3\xA9\xE7\xBB\x84\n", "UTF-8",
         "1:a|caf\xC3\xA9\xE7\xBB\x84\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CsvTable table = ReadCsv(c.bytes);
        // The message is evaluated only on failure, when problems holds at least one element.
        EXPECT_TRUE(table.problems.empty()) << table.problems[0].message;
        EXPECT_EQ(table.encoding, c.encoding);
        EXPECT_EQ(Layout(table), c.layout);
    }
}

TEST(ReadCsv, NamesTheLineAndColumnOfWhatItCannotRead)
{
    const struct {
        const char* what;
        std::string bytes;
        int line, column;
        const char* message;
    } cases[] = {
        {"a quoted field that never ends", "a,b\nc,\"d\ne\n", 2, 2, "never ends"},
        {"text after a closing quote", "a,\"b\"c,d\n", 1, 2, "follows the closing quote"},
        {"a byte that is neither UTF-8 nor GBK", "a,b\nc,\xB9\xA4\x80\n", 2, 2, "0x80 is neither UTF-8 nor GBK"},
        {"broken UTF-8 after a byte order mark",
         "\xEF\xBB\xBF"
         "a\n\"x\ny\",\xE7\xBB\n",
         3, 2, "0xE7 is not UTF-8"},
        {"a lone UTF-16 surrogate", Utf16Le(u"a\n") + std::string("\x00\xD8", 2), 2, 0, "not well-formed UTF-16LE"},
        // Read as GBK, 教程 would become 鏁欑▼ and every other name too.
        {"UTF-8 without a mark and one stray byte",
         "a,\xE6\x95\x99\xE7\xA8\x8B\nb,\xE6\x95\x99\xE7\xA8\x8B\nc,x\xFFy\n", 3, 2,
         "0xFF is not UTF-8, while the rest of the file is: a file must be wholly one encoding"},
        {"UTF-8 with a GBK word pasted into the second line of a quoted field",
         "a,\xE6\x95\x99\xE7\xA8\x8B\xE6\x95\x99\xE7\xA8\x8B\nb,\"x\n\xB9\xA4\xBE\xDF\"\n", 3, 2,
         "0xB9 is not UTF-8, while the rest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CsvTable table = ReadCsv(c.bytes);
        ASSERT_EQ(table.problems.size(), 1u);
        EXPECT_EQ(table.problems[0].line, c.line);
        EXPECT_EQ(table.problems[0].column, c.column);
        EXPECT_NE(table.problems[0].message.find(c.message), std::string::npos) << table.problems[0].message;
    }
}

TEST(ReadCsv, RefusesMoreThanTheMakerTakes)
{
    // kMaxCsvFields commas on one line make kMaxCsvFields + 1 fields, one over the cap.
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"too many bytes", std::string(kMaxCsvBytes + 1, 'a'), "bytes, more than the"},
        {"too many fields", std::string(kMaxCsvFields, ','), "fields, more than the catalog maker takes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CsvTable table = ReadCsv(c.bytes);
        ASSERT_EQ(table.problems.size(), 1u);
        EXPECT_NE(table.problems[0].message.find(c.message), std::string::npos) << table.problems[0].message;
        // A refused file yields no records at all, not the part read before the cap.
        EXPECT_TRUE(table.records.empty());
    }
    // kMaxCsvFields - 1 commas make exactly kMaxCsvFields empty fields.
    EXPECT_TRUE(ReadCsv(std::string(kMaxCsvFields - 1, ',')).problems.empty()) << "the cap itself is taken";
}

}  // namespace
