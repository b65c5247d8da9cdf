#include "tools/catalog_make/csv_reader.h"

#include <cstdio>
#include <string>

#include "text/gbk.h"

namespace catalogmake {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 after its byte order mark, as UTF-8; false (with the line reached) on a broken unit.
bool Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& out, int& line)
{
    line = 1;
    const auto unit = [&](std::size_t i) -> char32_t {
        const unsigned a = Byte(bytes[i]), b = Byte(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    if (bytes.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return false;
        }
        if (c == '\n')
            ++line;
        AppendUtf8(out, c);
    }
    return true;
}

// Whether the first record separates its fields with tabs rather than commas.
char FindDelimiter(std::string_view text)
{
    int commas = 0, tabs = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == '\t')
            ++tabs;
    }
    return tabs > commas ? '\t' : ',';
}

// The line breaks in text before `at` (CRLF, LF or CR), for naming the line of a byte in a field
// that spans lines.
int LinesBefore(std::string_view text, std::size_t at)
{
    int lines = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    }
    return lines;
}

std::string ByteName(char c)
{
    char name[8];
    std::snprintf(name, sizeof name, "0x%02X", Byte(c));
    return name;
}

class Parser {
public:
    Parser(std::string_view text, CsvTable& table) : text_(text), table_(table) { }

    void Run()
    {
        std::size_t fields = 0;
        while (pos_ < text_.size()) {
            CsvRecord record;
            record.line = line_;
            bool more = true;
            while (more) {
                if (++fields > kMaxCsvFields) {
                    table_.records.clear();
                    table_.problems.push_back({record.line, 0,
                                               "the file has more than " + std::to_string(kMaxCsvFields) +
                                                   " fields, more than the catalog maker takes"});
                    return;
                }
                record.fields.push_back({{}, line_});
                more = Field(record.fields.back().text, static_cast<int>(record.fields.size()));
            }
            table_.records.push_back(std::move(record));
        }
    }

private:
    // Reads one field; true when another field of the same record follows.
    bool Field(std::string& out, int column)
    {
        const char delimiter = table_.delimiter;
        if (pos_ < text_.size() && text_[pos_] == '"') {
            const int startLine = line_;
            ++pos_;
            for (;;) {
                if (pos_ == text_.size()) {
                    table_.problems.push_back({startLine, column, "the quoted field that starts here never ends"});
                    return false;
                }
                const char c = text_[pos_++];
                if (c == '"') {
                    if (pos_ < text_.size() && text_[pos_] == '"') {
                        out += '"';
                        ++pos_;
                        continue;
                    }
                    break;
                }
                if (c == '\n' || (c == '\r' && (pos_ == text_.size() || text_[pos_] != '\n')))
                    ++line_;
                out += c;
            }
            if (pos_ < text_.size() && text_[pos_] != delimiter && text_[pos_] != '\r' && text_[pos_] != '\n') {
                table_.problems.push_back({line_, column, "text follows the closing quote of a quoted field"});
                while (pos_ < text_.size() && text_[pos_] != delimiter && text_[pos_] != '\r' && text_[pos_] != '\n')
                    ++pos_;
            }
        } else {
            while (pos_ < text_.size() && text_[pos_] != delimiter && text_[pos_] != '\r' && text_[pos_] != '\n')
                out += text_[pos_++];
        }
        if (pos_ == text_.size())
            return false;
        const char end = text_[pos_++];
        if (end == delimiter)
            return true;
        if (end == '\r' && pos_ < text_.size() && text_[pos_] == '\n')
            ++pos_;
        ++line_;
        return false;
    }

    std::string_view text_;
    CsvTable& table_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// The evidence the bytes of 0x80 and above give for UTF-8. Chinese in UTF-8 is three-byte
// characters (four for those beyond the first plane); two-byte UTF-8 is Latin, Greek, Cyrillic and
// the like, and many GBK pairs read as it too (磨 is C4 A5, 皮 is C6 A4), so it is evidence of
// neither. GBK text reads as three-byte UTF-8 only by chance: measured over random GB2312 text
// about 3 % of its high bytes do, and in files of one to three rows never more than a third.
struct Utf8Evidence {
    std::size_t wide = 0;   // bytes in well-formed characters of three or four bytes
    std::size_t other = 0;  // every other byte of 0x80 and above
};

Utf8Evidence WeighUtf8(std::string_view bytes)
{
    Utf8Evidence evidence;
    for (std::size_t at = 0; at < bytes.size();) {
        if (Byte(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t size = jv::gbk::Utf8CharSize(bytes, at);
        (size >= 3 ? evidence.wide : evidence.other) += size;
        at += size;
    }
    return evidence;
}

// Every field of a GBK file as UTF-8, or of a UTF-8 file checked; problems name the field.
void DecodeFields(CsvTable& table, bool gbkText, std::string_view notUtf8)
{
    for (CsvRecord& record : table.records) {
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            CsvField& field = record.fields[i];
            const int column = static_cast<int>(i) + 1;
            if (!gbkText) {
                if (const std::size_t bad = jv::gbk::Utf8FormError(field.text); bad != jv::gbk::kNone) {
                    table.problems.push_back({field.line + LinesBefore(field.text, bad), column,
                                              "the byte " + ByteName(field.text[bad]) + std::string(notUtf8)});
                }
                continue;
            }
            jv::gbk::Conversion text = jv::gbk::ToUtf8(field.text);
            if (text.failedAt != jv::gbk::kNone) {
                table.problems.push_back(
                    {field.line, column,
                     "the byte " + ByteName(field.text[text.failedAt]) + " is neither UTF-8 nor GBK"});
            } else {
                field.text = std::move(text.text);
            }
        }
    }
}

}  // namespace

CsvTable ReadCsv(std::string_view bytes)
{
    CsvTable table;
    if (bytes.size() > kMaxCsvBytes) {
        table.problems.push_back({0, 0,
                                  "the file has " + std::to_string(bytes.size()) + " bytes, more than the " +
                                      std::to_string(kMaxCsvBytes) + " the catalog maker takes"});
        return table;
    }
    std::string decoded;
    std::string_view text = bytes;
    bool gbkText = false;
    std::string_view notUtf8 = " is not UTF-8, which the file is read as";
    if (bytes.substr(0, 3) == kUtf8Mark) {
        table.encoding = "UTF-8";
        text = bytes.substr(3);
    } else if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        const bool bigEndian = bytes[0] == '\xFE';
        table.encoding = bigEndian ? "UTF-16BE" : "UTF-16LE";
        int line = 1;
        if (!Utf16ToUtf8(bytes.substr(2), bigEndian, decoded, line)) {
            table.problems.push_back({line, 0, "the file is not well-formed " + table.encoding});
            return table;
        }
        text = decoded;
    } else if (const Utf8Evidence evidence = WeighUtf8(bytes); jv::gbk::Utf8FormError(bytes) == jv::gbk::kNone) {
        // Wholly UTF-8: so it is, unless all it has beyond ASCII are pairs that are GBK as well.
        const bool gbkPairs =
            evidence.wide == 0 && evidence.other > 0 && jv::gbk::ToUtf8(bytes).failedAt == jv::gbk::kNone;
        table.encoding = gbkPairs ? "GBK" : "UTF-8";
        gbkText = gbkPairs;
    } else if (evidence.wide > evidence.other) {
        // Mostly Chinese in UTF-8, with bytes that are not: read as UTF-8, so that every byte that
        // does not fit is named; read as GBK, the whole file would turn silently into other
        // characters.
        table.encoding = "UTF-8";
        notUtf8 = " is not UTF-8, while the rest of the file is: a file must be wholly one encoding (save it "
                  "again as UTF-8)";
    } else {
        table.encoding = "GBK";
        gbkText = true;
    }
    table.delimiter = FindDelimiter(text);
    Parser(text, table).Run();
    DecodeFields(table, gbkText, notUtf8);
    return table;
}

}  // namespace catalogmake
