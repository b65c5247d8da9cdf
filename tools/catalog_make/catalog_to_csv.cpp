/*
 * Turns a catalog document back into the maker's CSV. `Reverser` reads the category tree and each
 * category's section into rows, then looks up each coded entry's play address, then writes the
 * lines. Run's order matters: the lookup reads the codes the rows hold, and the writing reads the
 * addresses. Wherever the maker would not give back the same document, a note goes to a row or, if
 * no row can hold it, to `general_`. The maker's own refusals on the written table join them, and
 * all notes end up sorted by CSV line.
 */
#include "tools/catalog_make/catalog_to_csv.h"

#include <algorithm>
#include <map>
#include <set>

#include "catalog/catalog_reader.h"
#include "catalog/catalog_scan.h"
#include "text/text.h"
#include "text/gbk.h"
#include "tools/catalog_make/catalog_model.h"

namespace catalogmake {

namespace {

struct Note {
    // Notes store a column as its index plus one, as in `kCategory + 1`, which leaves 0 free for
    // the row.
    int column;  // 0: the row as a whole
    std::string text;
};

struct Row {
    std::string cells[kColumnCount];  // code page 936
    std::vector<Note> notes;
};

// The two special lists are found by `ReadSection` under their node names, not by a "<name>"
// opening.
bool IsSpecial(std::string_view name)
{
    return name == kLatestNodeName || name == kRecommendedNodeName;
}

// A record normally starts a line or follows the previous record's backslash.
bool StartsRecord(std::string_view document, std::size_t at)
{
    if (at == 0)
        return true;
    const char before = document[at - 1];
    // Whitespace or a backslash before the key counts as a record start; any other byte means the
    // key sits inside other text.
    return before == '\\' || before == ' ' || before == '\t' || before == '\r' || before == '\n';
}

// Quotes only fields holding a comma, quote, CR or LF, and doubles inner quotes: a"b becomes
// "a""b".
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

class Reverser {
public:
    explicit Reverser(std::string_view document) : document_(document), scan_(document, "<\\") { }

    CatalogCsv Run()
    {
        ReadRows();
        LookUpAddresses();
        return Write();
    }

private:
    void ReadRows()
    {
        const CategoryTree tree = ReadCategoryTree(document_);
        std::vector<std::string> openings;
        // A special node gets an empty opening, which is never read: `sectionOf` takes its section
        // by name instead.
        for (const CategoryNode& node : tree.nodes)
            openings.push_back(IsSpecial(node.text) ? std::string() : "<" + node.text + ">");
        const std::vector<std::size_t> sectionAt = scan_.FirstOccurrences(openings);
        const auto sectionOf = [&](std::size_t i) {
            const std::string& name = tree.nodes[i].text;
            return IsSpecial(name) ? ReadSection(document_, name)
                                   : scan_.Between(sectionAt[i], openings[i].size(), '<');
        };

        // Each group's category count is taken here, so that a group with none can be reported:
        // every spreadsheet row needs a category.
        std::vector<int> children(tree.nodes.size(), 0);
        for (const CategoryNode& node : tree.nodes) {
            if (node.parent >= 0)
                ++children[std::size_t(node.parent)];
        }
        std::map<std::string, std::size_t> groupRow, categoryRow;  // name -> first row
        std::set<std::string_view> shownLists;
        for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
            const CategoryNode& node = tree.nodes[i];
            const std::string_view section = sectionOf(i);
            // Groups make no rows of their own; what would be lost goes to `general_`, since no
            // line can carry it.
            if (node.image == kGroupImage) {
                if (children[i] == 0) {
                    general_.push_back("the group " + Show(node.text) +
                                       " has no category, and a spreadsheet row cannot hold a group alone");
                }
                if (!ReadSectionRows(section).empty()) {
                    general_.push_back("choosing the group " + Show(node.text) +
                                       " lists tutorials, which a spreadsheet gives categories only");
                }
                if (IsSpecial(node.text)) {
                    general_.push_back("the group " + Show(node.text) +
                                       " shows a special list, which a spreadsheet puts into a group as a category");
                }
                continue;
            }
            const std::string group = node.parent >= 0 ? tree.nodes[std::size_t(node.parent)].text : std::string();
            const bool special = IsSpecial(node.text);
            if (special)
                shownLists.insert(node.text);
            // `AddSectionRows` always adds at least one row, so `rows_[first]` exists; nothing
            // grows `rows_` again before the notes below, so `head` stays valid.
            const std::size_t first = rows_.size();
            AddSectionRows(group, node.text, section, special);
            Row& head = rows_[first];
            if (node.parent < 0) {
                head.notes.push_back({kCategory + 1, "the category stands outside any group in the document's tree"});
            } else if (tree.nodes[std::size_t(node.parent)].image != kGroupImage) {
                head.notes.push_back(
                    {kCategory + 1, "the category hangs under the category " + Show(group) +
                                        " in the document's tree; a spreadsheet puts it into a group of that name"});
            }
            // `try_emplace` keeps the first row for a name, so only a repeated category name gets
            // the note.
            if (const auto [at, added] = categoryRow.try_emplace(node.text, first); !added) {
                head.notes.push_back(
                    {kCategory + 1, "the category " + Show(node.text) +
                                        " has a second node in the document's tree; the maker makes one"});
            }
            if (node.parent >= 0 && tree.nodes[std::size_t(node.parent)].image == kGroupImage) {
                // The value stored for a group is its node's index, so the same name reached from
                // another node compares unequal and is reported.
                const auto [at, added] = groupRow.try_emplace(group, std::size_t(node.parent));
                if (!added && at->second != std::size_t(node.parent)) {
                    head.notes.push_back(
                        {kGroup + 1, "the group " + Show(group) +
                                         " has a second node in the document's tree; the maker makes one"});
                }
            }
        }
        // A special list that no node shows is dropped from the CSV, but only a list with entries
        // is worth a note.
        for (const std::string_view name : {kLatestNodeName, kRecommendedNodeName}) {
            if (!shownLists.count(name) && !ReadSectionRows(ReadSection(document_, name)).empty()) {
                general_.push_back("the list " + Show(name) +
                                   " has entries but no node in the tree shows it; the spreadsheet leaves it out");
            }
        }
    }

    void AddSectionRows(const std::string& group, const std::string& category, std::string_view section, bool special)
    {
        const std::vector<TutorialRow> rows = ReadSectionRows(section);
        // The k-th entry is matched with the text after the (k+1)-th "(", and the code assumes
        // each entry begins at its own "(".
        const TextArray pieces = SplitText(section, "(");
        if (rows.empty()) {
            rows_.push_back({{group, category, "", "", "", ""}, {}});
            return;
        }
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const TutorialRow& row = rows[k];
            Row out{{group, category, row.code, row.name, row.source, ""}, {}};
            const std::string& piece = pieces[k + 1];
            // The entry's text is rebuilt as the maker would write it: code A1, name Intro,
            // official source gives "A1)_Intro$"; any other source ends with "&".
            const std::string rebuilt = row.code + ")_" + row.name + (row.source == kOfficialSource ? "$" : "&");
            if (piece != rebuilt) {
                out.notes.push_back({kName + 1, "the entry " + Show("(" + piece) +
                                                    " does not come back: the list shows it as code " + Show(row.code) +
                                                    ", name " + Show(row.name) + ", source " + Show(row.source) +
                                                    ", and that is what this line keeps"});
            }
            // Entries of special lists, and entries without a code, keep an empty address.
            if (!special && !row.code.empty())
                addressed_.push_back(rows_.size());
            rows_.push_back(std::move(out));
        }
    }

    void LookUpAddresses()
    {
        std::vector<std::string> keys;
        for (const std::size_t r : addressed_)
            keys.push_back(ReplaceSubtext("_" + rows_[r].cells[kCode] + "_", "#引号", "\"", {}, {}, true));
        const std::vector<std::size_t> keyAt = scan_.FirstOccurrences(keys);
        // There are two scans: the first hit anywhere, and the first hit that starts a record.
        // They differ when the key first turns up inside other text.
        const std::vector<std::size_t> recordAt =
            scan_.FirstOccurrences(keys, [&](std::size_t at) { return StartsRecord(document_, at); });
        for (std::size_t i = 0; i < addressed_.size(); ++i) {
            Row& row = rows_[addressed_[i]];
            // The address is read from the first hit, whatever that hit is, up to the next
            // backslash, because that is what the program plays.
            row.cells[kAddress] = std::string(scan_.Between(keyAt[i], keys[i].size(), '\\'));
            if (keyAt[i] == CatalogScan::kNone) {
                row.notes.push_back({kAddress + 1, "the document has no play-address record for the code"});
            } else if (keyAt[i] != recordAt[i]) {
                row.notes.push_back(
                    {kAddress + 1, "the program finds the code's key " + Show(keys[i]) +
                                       " first inside other text, not at a record of its own, and plays what "
                                       "follows it: this line keeps that address"});
            }
        }
    }

    CatalogCsv Write()
    {
        CatalogCsv out;
        out.csv = "\xEF\xBB\xBF";
        CsvTable table;  // the same lines, for the maker's own checks
        table.encoding = "UTF-8";
        int line = 1;
        // Cells are code page 936. A cell that fails GBK conversion is written in escaped form
        // with a note on that column.
        const auto addLine = [&](const std::string(&cells)[kColumnCount], std::vector<Note>& notes) {
            CsvRecord record;
            record.line = line;
            std::string text;
            for (int c = 0; c < kColumnCount; ++c) {
                jv::gbk::Conversion cell = jv::gbk::ToUtf8(cells[c]);
                if (cell.failedAt != jv::gbk::kNone) {
                    cell.text = jv::gbk::ToUtf8Escaped(cells[c]);
                    notes.push_back({c + 1, "holds bytes that are not GBK, written as \\xNN"});
                }
                // Every cell goes through the same conversion and quoting as the CSV text, so the
                // table checked below matches the file.
                text += (c ? "," : "") + CsvField(cell.text);
                record.fields.push_back({cell.text, line});
            }
            table.records.push_back(std::move(record));
            for (const Note& note : notes)
                out.notes.push_back({line, note.column, note.text});
            out.csv += text + "\r\n";
            for (const char c : text)
                line += c == '\n' ? 1 : 0;
            ++line;
        };
        std::string header[kColumnCount];
        // The header uses each column's first name.
        for (int c = 0; c < kColumnCount; ++c)
            header[c] = kColumnNames[c][0];
        std::vector<Note> none;
        addLine(header, none);
        for (Row& row : rows_)
            addLine(row.cells, row.notes);
        // The maker is run on the written table, and each line it would refuse gets a note at that
        // line and column.
        for (const MakeMessage& refusal : MakeCatalog(table, 0).refusals)
            out.notes.push_back({refusal.line, refusal.column, "catalog_make would refuse it: " + refusal.text});
        for (const std::string& text : general_)
            out.notes.push_back({0, 0, text});
        std::stable_sort(out.notes.begin(), out.notes.end(), [](const MakeMessage& a, const MakeMessage& b) {
            return (a.line == 0 ? 1 << 30 : a.line) < (b.line == 0 ? 1 << 30 : b.line);
        });
        return out;
    }

    // Only a view of the document is held, so the document must outlive the `Reverser`, as it does
    // within `CatalogToCsv`.
    std::string_view document_;
    CatalogScan scan_;
    std::vector<Row> rows_;
    std::vector<std::size_t> addressed_;  // rows of category entries with a code, whose address is looked up
    std::vector<std::string> general_;    // what no line can carry
};

}  // namespace

CatalogCsv CatalogToCsv(std::string_view document)
{
    // Each call builds its own `Reverser`, so no state carries over between documents.
    return Reverser(document).Run();
}

}  // namespace catalogmake
