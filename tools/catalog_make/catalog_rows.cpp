// The spreadsheet's rows checked against the catalog format's rules: what the readers would cut,
// split or find in the wrong place is refused here, naming the CSV line and column.
#include <cstdio>
#include <map>
#include <unordered_map>

#include "catalog/catalog_reader.h"
#include "text/ascii.h"
#include "text/text_scan.h"
#include "text/gbk.h"
#include "tools/catalog_make/catalog_model.h"
#include "tools/common/tool_io.h"

namespace catalogmake {

// The English name is matched after ASCII lowering and trimming. The second name is matched
// against the trimmed header converted to code page 936.
const char* const kColumnNames[kColumnCount][2] = {
    {"group", "分组"},    {"category", "分类"},   {"code", "独立代号"},
    {"name", "教程名字"}, {"source", "教程来源"}, {"address", "播放地址"},
};

namespace {

// Rule masks combine these bits, one per column.
constexpr unsigned Bit(Column c)
{
    return 1u << c;
}
// Group and category texts become tree nodes and section names; kTexts covers every column except
// source.
constexpr unsigned kNodeNames = Bit(kGroup) | Bit(kCategory);
constexpr unsigned kTexts = kNodeNames | Bit(kCode) | Bit(kName) | Bit(kAddress);

enum class Where {
    Anywhere,  // where a reader's scan from the text's start steps (not inside a character)
    AnyByte,   // any byte, the second of a character too
    AtStart,
};

// A text the columns in the mask must not hold, how to search for it, and the reason shown when it
// is found.
struct Rule {
    unsigned columns;
    std::string_view needle;
    Where where;
    const char* why;
};

// A one-byte view of the group mark, so it can serve as a rule's needle.
constexpr std::string_view kGroupMarkText(&kGroupMark, 1);

// What each field must not hold, and what the program would make of it.
const Rule kRules[] = {
    {kTexts, "\r", Where::AnyByte, "holds a line break, which no text of the catalog can carry"},
    {kTexts, "\n", Where::AnyByte, "holds a line break, which no text of the catalog can carry"},
    {kTexts, kLatestMarker, Where::Anywhere, "holds \"=最新资源=\", which marks where the latest list starts and ends"},
    {kTexts, kRecommendedMarker, Where::Anywhere,
     "holds \"=热门推荐=\", which marks where the recommended list starts and ends"},
    {Bit(kGroup), kGroupMarkText, Where::Anywhere, "holds \"*\", which ends a group's name in the index"},
    {Bit(kCategory), kGroupMarkText, Where::AtStart, "starts with \"*\", which makes an index entry a group"},
    {kNodeNames, kIndexSeparator, Where::Anywhere, "holds \"|\", which separates the index's entries"},
    {kNodeNames, kIndexClose, Where::Anywhere, "holds \"]\", which ends the index"},
    {kNodeNames, kSectionOpen, Where::Anywhere,
     "holds \"<\": sections start at \"<\" and a name, and end at the next \"<\""},
    {kNodeNames, kSectionNameClose, Where::Anywhere, "holds \">\": a section is found by \"<\", its name and \">\""},
    {kNodeNames | Bit(kCode), "#引号", Where::Anywhere,
     "holds \"#引号\", which the program reads as a double quote when it looks the text up"},
    {Bit(kCode), "_", Where::AnyByte, "holds \"_\", which ends the key of a play-address record"},
    {Bit(kCode), kRecordClose, Where::AnyByte, "holds a backslash, which ends a play-address record"},
    {Bit(kCode) | Bit(kName), kEntryOpen, Where::Anywhere, "holds \"(\", which starts the next entry of a section"},
    {Bit(kCode) | Bit(kName), kSectionOpen, Where::Anywhere, "holds \"<\", which ends the section"},
    {Bit(kAddress), kRecordClose, Where::Anywhere, "holds a backslash, which ends the play-address record"},
    {Bit(kAddress), kSectionOpen, Where::Anywhere,
     "holds \"<\", which the keyword search would read as the end of a section"},
};

// Anywhere steps through the text as a reader's scan does, so a needle byte that is only the
// second byte of a two-byte character is not counted. AnyByte counts any byte. AtStart is a prefix
// compare; substr clamps, so a shorter text simply differs.
bool Holds(std::string_view text, std::string_view needle, Where where)
{
    switch (where) {
    case Where::Anywhere:
        return textscan::FindAt(text, needle, 0, false) != textscan::kNone;
    case Where::AnyByte:
        return text.find(needle) != std::string_view::npos;
    case Where::AtStart:
        return text.substr(0, needle.size()) == needle;
    }
    // This is reached only by a value outside the three enumerators.
    return false;
}

// Only spaces and tabs are trimmed, from both ends; an all-blank text gives empty. Example: "
// code\t" gives "code".
std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// The lead byte keeps its low 7-n bits and each continuation byte adds six. Example: E4 B8 AD
// gives 0xE4 & 0x0F = 4, then 0x138, then 0x4E2D, printed "U+4E2D". %04X pads to four digits.
std::string CodePoint(std::string_view utf8, std::size_t at)
{
    const std::size_t n = jv::gbk::Utf8CharSize(utf8, at);
    char32_t c = static_cast<unsigned char>(utf8[at]);
    if (n > 1) {
        c &= 0x7Fu >> n;
        for (std::size_t i = 1; i < n; ++i)
            c = c << 6 | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    }
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

// One-use reader. Run finds the header, reads each non-blank row into the model, then Finish
// checks what needs the whole file. index_ maps columns to CSV fields, and the maps catch repeated
// codes, categories and groups.
class RowReader {
public:
    RowReader(const CsvTable& table, MadeCatalog& out, Messages& messages)
        : table_(table), out_(out), messages_(messages)
    { }

    Model Run()
    {
        // The header is the first record that is not blank; blank records before and after it are
        // skipped.
        std::size_t first = 0;
        while (first < table_.records.size() && Blank(table_.records[first]))
            ++first;
        if (first == table_.records.size()) {
            messages_.Refuse(0, 0, "the file has no header row (group, category, code, name, source, address)");
            return {};
        }
        // A bad header stops everything, since no row can be read without every column's index.
        if (!ReadHeader(table_.records[first]))
            return {};
        for (std::size_t i = first + 1; i < table_.records.size(); ++i) {
            if (!Blank(table_.records[i]))
                ReadRow(table_.records[i]);
        }
        Finish();
        return std::move(model_);
    }

private:
    // A row placing an existing tutorial in the latest or recommended list. It is held until
    // Finish, because the tutorial's own row may come later.
    struct Membership {
        int category;
        Cell code, name, source, address;
    };

    // A record with no fields, or only empty fields, is blank.
    static bool Blank(const CsvRecord& record)
    {
        for (const CsvField& field : record.fields) {
            if (!field.text.empty())
                return false;
        }
        return true;
    }

    // Every header text is kept untrimmed for naming columns in messages. When a name repeats, the
    // repeat is refused, but the later field's index is kept.
    bool ReadHeader(const CsvRecord& header)
    {
        headerLine_ = header.line;
        for (std::size_t i = 0; i < header.fields.size(); ++i) {
            out_.columnNames.push_back(header.fields[i].text);
            const std::string name = jv::AsciiLowered(Trimmed(header.fields[i].text));
            const std::string gbkName = jv::gbk::FromUtf8(name).text;
            for (int c = 0; c < kColumnCount; ++c) {
                if (name != kColumnNames[c][0] && gbkName != kColumnNames[c][1])
                    continue;
                if (index_[c] >= 0) {
                    messages_.Refuse(header.line, int(i) + 1,
                                     std::string("a second column named \"") + kColumnNames[c][0] + "\"");
                }
                index_[c] = int(i);
            }
        }
        for (int c = 0; c < kColumnCount; ++c) {
            if (index_[c] < 0) {
                messages_.Refuse(header.line, 0,
                                 std::string("the header row names no column \"") + kColumnNames[c][0] + "\" (or " +
                                     jv::gbk::ToUtf8Escaped(kColumnNames[c][1]) + ")");
            }
        }
        // This is true only when no refusal has been recorded at all.
        return !messages_.Refused();
    }

    // The field of a column as code page 936, or false with the reason refused.
    bool ReadCell(const CsvRecord& record, int c, Cell& cell)
    {
        // A row shorter than the header leaves the cell empty, with its line and column still set
        // so messages can point at it.
        const int at = index_[c];
        cell.column = at + 1;
        cell.line = record.line;
        cell.field = Column(c);
        // at is not negative here, since ReadHeader refused any missing column.
        if (static_cast<std::size_t>(at) >= record.fields.size())
            return true;
        const CsvField& field = record.fields[static_cast<std::size_t>(at)];
        // The field's own line replaces the record's.
        cell.line = field.line;
        jv::gbk::Conversion text = jv::gbk::FromUtf8(field.text);
        // failedAt is a byte offset into the UTF-8 field; the message quotes the whole character
        // found there.
        if (text.failedAt != jv::gbk::kNone) {
            const std::size_t n = jv::gbk::Utf8CharSize(field.text, text.failedAt);
            messages_.Refuse(cell, "the character \"" + field.text.substr(text.failedAt, n) + "\" (" +
                                       CodePoint(field.text, text.failedAt) + ") has no GBK form");
            return false;
        }
        // A zero byte can only be checked after conversion, on the bytes the document would hold.
        if (text.text.find('\0') != std::string::npos) {
            messages_.Refuse(cell, "holds a zero byte, which ends the catalog document");
            return false;
        }
        cell.text = std::move(text.text);
        return true;
    }

    // Rules are tried in kRules order and the first match decides the message, so a cell holding
    // both "\r" and "<" is refused for the line break. Empty cells match no rule.
    bool CheckCell(const Cell& cell, int c)
    {
        bool ok = true;
        for (const Rule& rule : kRules) {
            if ((rule.columns & Bit(Column(c))) && !cell.text.empty() && Holds(cell.text, rule.needle, rule.where)) {
                messages_.Refuse(cell,
                                 std::string("the ") + kColumnNames[c][0] + " " + jv::gbk::ToUtf8Escaped(rule.why));
                ok = false;
                break;  // one reason a cell is enough
            }
        }
        return ok;
    }

    // Reads one row, adding a tutorial, a special-list membership or only a category placement.
    // Refusals are collected across the whole row before it is dropped.
    void ReadRow(const CsvRecord& record)
    {
        bool ok = true;
        // Fields past the header's width must be empty.
        for (std::size_t i = out_.columnNames.size(); i < record.fields.size(); ++i) {
            if (!record.fields[i].text.empty()) {
                messages_.Refuse(record.fields[i].line, int(i) + 1,
                                 "a value in a column with no header (a comma in a field that is not in quotes?)");
                ok = false;
                break;
            }
        }
        Cell cells[kColumnCount];
        bool readable = true;
        for (int c = 0; c < kColumnCount; ++c)
            readable = ReadCell(record, c, cells[c]) && readable;
        if (!readable)
            return;
        // Every cell is checked in the same way, so each bad column gets its own refusal.
        for (int c = 0; c < kColumnCount; ++c)
            ok = CheckCell(cells[c], c) && ok;

        const Cell& group = cells[kGroup];
        const Cell& category = cells[kCategory];
        if (group.text.empty()) {
            messages_.Refuse(group, "the group is empty");
            ok = false;
        } else if (group.text == kLatestNodeName || group.text == kRecommendedNodeName) {
            messages_.Refuse(group, "a group named " + Show(group.text) +
                                        " would show that special list when chosen; " +
                                        "put the list's node into a group as a category");
            ok = false;
        }
        if (category.text.empty()) {
            messages_.Refuse(category, "the category is empty");
            ok = false;
        }
        // The kind depends on the category text matching a special node name exactly.
        const CategoryKind kind = category.text == kLatestNodeName        ? CategoryKind::Latest
                                  : category.text == kRecommendedNodeName ? CategoryKind::Recommended
                                                                          : CategoryKind::Ordinary;
        // A row with the four tutorial cells all empty only creates its group and category.
        const bool placement = cells[kCode].text.empty() && cells[kName].text.empty() && cells[kSource].text.empty() &&
                               cells[kAddress].text.empty();
        if (!placement && cells[kCode].text.empty()) {
            messages_.Refuse(cells[kCode], "the code is empty");
            ok = false;
        }
        bool official = false;
        // Special-list rows name an existing tutorial by code, so the source and name checks apply
        // only to ordinary rows.
        if (kind == CategoryKind::Ordinary && !placement) {
            if (cells[kSource].text == kOfficialSource) {
                official = true;
            } else if (cells[kSource].text != kContributedSource) {
                messages_.Refuse(cells[kSource], "the source must be " + Show(kOfficialSource) + " or " +
                                                     Show(kContributedSource) + ", not " + Show(cells[kSource].text));
                ok = false;
            }
            // The mark the name must not hold depends on the source: "$" for official, "&" for
            // contributed.
            const std::string_view mark = official ? "$" : "&";
            if (Holds(cells[kName].text, mark, Where::Anywhere)) {
                messages_.Refuse(cells[kName], std::string("the name of ") +
                                                   (official ? "an official" : "a contributed") + " tutorial holds \"" +
                                                   std::string(mark) + "\", which ends its name in the list");
                ok = false;
            }
        }
        int categoryIndex = -1;
        // Only rows that pass every check create groups or categories.
        if (ok) {
            categoryIndex = PlaceCategory(group, category, kind);
            ok = categoryIndex >= 0;
        }
        // A code is taken even from a refused row, so that its other uses are reported too.
        if (kind == CategoryKind::Ordinary && !placement && !cells[kCode].text.empty())
            ok = AddCode(cells[kCode], ok) && ok;
        // A placement row stops here, once its category exists.
        if (!ok || placement)
            return;
        // The membership waits for Finish, when every tutorial row has been read.
        if (kind != CategoryKind::Ordinary) {
            memberships_.push_back({categoryIndex, cells[kCode], cells[kName], cells[kSource], cells[kAddress]});
            return;
        }
        // This index equals the one AddCode stored, because AddCode ran with rowKept true just
        // before this push.
        const int tutorial = int(model_.tutorials.size());
        model_.tutorials.push_back({cells[kCode], cells[kName], cells[kSource], cells[kAddress], official});
        model_.categories[std::size_t(categoryIndex)].entries.push_back(tutorial);
    }

    // The category's index, adding it (and its group) on first sight; -1 when refused.
    int PlaceCategory(const Cell& group, const Cell& category, CategoryKind kind)
    {
        // Categories are keyed by ASCII-lowered text, with the next index as the value if new.
        // Example: "Excel" then "excel" is refused. A repeat of "Excel" reuses the index, but only
        // within the same group.
        const auto [found, added] =
            categoryByFolded_.try_emplace(jv::AsciiLowered(category.text), int(model_.categories.size()));
        if (!added) {
            const Category& known = model_.categories[std::size_t(found->second)];
            if (known.name.text != category.text) {
                messages_.Refuse(category, "the category " + Show(category.text) + " differs from " +
                                               Show(known.name.text) + " (line " + std::to_string(known.name.line) +
                                               ") only in letter case, and the program finds both by one name");
                return -1;
            }
            const Group& knownGroup = model_.groups[std::size_t(known.group)];
            if (knownGroup.name.text != group.text) {
                messages_.Refuse(group, "the category " + Show(category.text) + " is already in the group " +
                                            Show(knownGroup.name.text) + " (line " + std::to_string(known.name.line) +
                                            "); a category has one place in the tree");
                return -1;
            }
            return found->second;
        }
        // Groups are keyed by exact text and numbered in order of first appearance.
        const auto [groupAt, newGroup] = groupByName_.try_emplace(group.text, int(model_.groups.size()));
        if (newGroup)
            model_.groups.push_back({group, {}});
        // A group lists its categories in first-seen order, which is the tree order Verify
        // expects.
        model_.groups[std::size_t(groupAt->second)].categories.push_back(found->second);
        model_.categories.push_back({category, groupAt->second, kind, {}});
        return found->second;
    }

    // Takes the code as the next tutorial's (-1 when that row is refused anyway); false when the
    // code is taken.
    bool AddCode(const Cell& code, bool rowKept)
    {
        // The first row with a code owns it, even a refused row (stored as -1), so every later row
        // using that code is still reported.
        const auto [found, added] = codeByFolded_.try_emplace(
            jv::AsciiLowered(code.text), KnownCode{rowKept ? int(model_.tutorials.size()) : -1, code});
        if (added)
            return true;
        const Cell& known = found->second.cell;
        // The message says whether the code is repeated exactly or differs only in letter case.
        if (known.text == code.text) {
            messages_.Refuse(code, "the code " + Show(code.text) + " is already used on line " +
                                       std::to_string(known.line) + "; every tutorial needs a code of its own");
        } else {
            messages_.Refuse(code, "the code " + Show(code.text) + " differs from " + Show(known.text) + " (line " +
                                       std::to_string(known.line) +
                                       ") only in letter case, and the program would play one record for both");
        }
        return false;
    }

    void Finish()
    {
        // A group's node looks for the section of its own name, which must not be a category's.
        for (const Group& group : model_.groups) {
            // Group names are compared with the folded category keys, so a match that differs only
            // in case is refused too.
            const auto found = categoryByFolded_.find(jv::AsciiLowered(group.name.text));
            if (found != categoryByFolded_.end()) {
                messages_.Refuse(group.name,
                                 "the group " + Show(group.name.text) + " has the name of the category on line " +
                                     std::to_string(model_.categories[std::size_t(found->second)].name.line) +
                                     ": choosing the group would list that category's tutorials");
            }
        }
        // Memberships run only after every tutorial row has been read, so a special row may come
        // before the tutorial it names.
        for (const Membership& m : memberships_)
            AddMembership(m);
        // This also warns for a special list that gained no member.
        for (const Category& category : model_.categories) {
            if (category.entries.empty()) {
                messages_.Warn(category.name,
                               "the category " + Show(category.name.text) + " has no tutorial: its list stays empty");
            }
        }
        for (const Tutorial& tutorial : model_.tutorials) {
            const std::string head = jv::AsciiLowered(tutorial.address.text.substr(0, 8));
            if (head.rfind("http://", 0) != 0 && head.rfind("https://", 0) != 0) {
                messages_.Warn(tutorial.address, "the address " + Show(tutorial.address.text) +
                                                     " does not start with http:// or https://");
            }
        }
        // The whole-file warning is placed at the header's line.
        if (model_.tutorials.empty())
            messages_.Warn(headerLine_, 0, "the file lists no tutorial");
    }

    void AddMembership(const Membership& m)
    {
        // The code is looked up folded but must then match exactly, so a code differing only in
        // case counts as no row.
        const auto found = codeByFolded_.find(jv::AsciiLowered(m.code.text));
        if (found == codeByFolded_.end() || found->second.cell.text != m.code.text) {
            messages_.Refuse(m.code, "no tutorial row has the code " + Show(m.code.text));
            return;
        }
        // The tutorial's own row was refused and already reported, so the membership is silently
        // dropped.
        if (found->second.tutorial < 0)
            return;  // its row is refused
        const Tutorial& tutorial = model_.tutorials[std::size_t(found->second.tutorial)];
        // Each filled cell must equal the tutorial row's value; empty cells take it as given.
        const std::pair<const Cell*, const Cell*> same[] = {
            {&m.name, &tutorial.name}, {&m.source, &tutorial.source}, {&m.address, &tutorial.address}};
        for (const auto& [given, known] : same) {
            if (!given->text.empty() && given->text != known->text) {
                messages_.Refuse(*given, "differs from the tutorial's row (line " + std::to_string(known->line) +
                                             "): leave it empty or write the same");
                return;
            }
        }
        // Members join a special list in the order their rows appear in the file.
        model_.categories[std::size_t(m.category)].entries.push_back(found->second.tutorial);
    }

    const CsvTable& table_;
    MadeCatalog& out_;
    Messages& messages_;
    Model model_;
    // -1 means the header named no such column.
    int index_[kColumnCount] = {-1, -1, -1, -1, -1, -1};
    int headerLine_ = 0;
    struct KnownCode {
        int tutorial;  // -1: its row is refused
        Cell cell;
    };
    std::unordered_map<std::string, int> categoryByFolded_;
    std::unordered_map<std::string, KnownCode> codeByFolded_;
    // Groups are looked up by exact name only; their order comes from model_.groups, not this map.
    std::map<std::string, int> groupByName_;
    std::vector<Membership> memberships_;
};

}  // namespace

// The text is converted from code page 936 with escapes and then quoted, for use in UTF-8
// messages.
std::string Show(std::string_view text)
{
    return Quoted(jv::gbk::ToUtf8Escaped(text));
}

// Each call builds a fresh reader, so no state carries over between tables.
Model ReadModel(const CsvTable& table, MadeCatalog& out, Messages& messages)
{
    return RowReader(table, out, messages).Run();
}

}  // namespace catalogmake
