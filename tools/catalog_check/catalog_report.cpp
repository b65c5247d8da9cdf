#include "tools/catalog_check/catalog_report.h"

#include <map>
#include <set>

#include "catalog/catalog_reader.h"
#include "text/text.h"

namespace {

// A catalog text in double quotes, with control characters made visible.
std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::string FoldedCode(std::string_view code)
{
    std::string out(code);
    for (char& c : out)
        c = FoldAscii(c);
    return out;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A play-address record normally starts a line or follows the previous record's backslash.
bool StartsRecord(std::string_view catalog, int position)
{
    if (position <= 1)
        return true;
    const char before = catalog[static_cast<std::size_t>(position - 2)];
    return before == '\\' || IsSpace(before);
}

void ListTree(const CategoryTree& tree, std::string& out)
{
    out += "Category tree (" + std::to_string(tree.nodes.size()) + " nodes):\n";
    if (tree.nodes.empty())
        out += "  (empty)\n";
    const auto print = [&](const auto& self, int parent, int depth) -> void {
        for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
            const CategoryNode& node = tree.nodes[i];
            if (node.parent != parent)
                continue;
            out += std::string(2 + 4 * static_cast<std::size_t>(depth), ' ');
            out += node.image == kGroupImage ? "[group] " : "";
            out += Quoted(node.text);
            out += node.expanded ? " (expanded)\n" : "\n";
            self(self, static_cast<int>(i), depth + 1);
        }
    };
    print(print, -1, 0);
}

void CheckIndex(std::string_view catalog, std::vector<std::string>& warnings)
{
    const int open = FindText(catalog, "[");
    if (open == -1) {
        warnings.push_back("the document has no \"[\": the category tree is empty");
        return;
    }
    const std::string_view index = TextBetweenView(catalog, "[", "]");
    if (index.empty() || index[0] != '*') {
        if (const int later = FindText(catalog, "[*", open + 1); later != -1)
            warnings.push_back("a \"[\" at byte " + std::to_string(open) + " comes before the index at byte " +
                               std::to_string(later) + ": the tree is read from the text after the first \"[\"");
        else if (index.empty())
            warnings.push_back("the category index is empty or has no closing \"]\": the category tree is empty");
        else
            warnings.push_back("the category index does not start with a group entry: entries before the first "
                               "group hang under the first node");
    }
    const TextArray entries = SplitText(index, "|");
    if (!entries.empty() && (entries.back().empty() || entries.back()[0] != '*'))
        warnings.push_back("the category index does not end with a closing group entry (\"*\"): the last group "
                           "stays collapsed");
}

void CheckSection(std::string_view catalog, const CategoryNode& node, std::vector<std::string>& warnings)
{
    const std::string_view section = ReadSection(catalog, node.text);
    if (section.empty()) {
        if (node.image == kCategoryImage)
            warnings.push_back("category " + Quoted(node.text) + " has no section: its list is empty");
        return;
    }
    const TextArray pieces = SplitText(section, "(");
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        const std::string& piece = pieces[k];
        const std::string where = "entry " + std::to_string(k) + " of " + Quoted(node.text);
        if (piece.empty()) {
            warnings.push_back(where + " is empty (two \"(\" in a row): it shows as an empty row");
            continue;
        }
        const TutorialRow row = BuildTutorialRow(static_cast<int>(k), piece);
        if (FindText(piece, ")_") == -1)
            warnings.push_back(where + " " + Quoted(piece) + " has no \")_\": no code and no name");
        else if (row.code.find('_') != std::string::npos)
            warnings.push_back(where + ": code " + Quoted(row.code) +
                               " contains \"_\": its key can match inside another record");
        if (piece.back() == '$' || piece.back() == '&')
            continue;
        std::size_t end = piece.size();
        while (end > 0 && IsSpace(piece[end - 1]))
            --end;
        if (end > 0 && piece[end - 1] == '$')
            warnings.push_back(where +
                               ": text after its \"$\" (a line break?) makes it show as \"网友\" with "
                               "name " +
                               Quoted(row.name));
        else if (end == 0 || piece[end - 1] != '&')
            warnings.push_back(where + " " + Quoted(piece) + " does not end with \"$\" or \"&\": it shows as \"网友\"");
    }
}

void CheckRecord(std::string_view catalog, const std::string& code, std::vector<std::string>& warnings)
{
    // The look-up reads "#引号" in a code as a double quote, like every marker.
    const std::string key = ReplaceSubtext("_" + code + "_", "#引号", "\"", {}, {}, true);
    const std::string address = ReadPlayAddress(catalog, code);
    const int first = FindText(catalog, key, {}, true);
    if (first == -1) {
        warnings.push_back("code " + Quoted(code) + " has no play-address record");
        return;
    }
    if (!StartsRecord(catalog, first)) {
        int record = first;
        do
            record = FindText(catalog, key, record + 1, true);
        while (record != -1 && !StartsRecord(catalog, record));
        if (record != -1)
            warnings.push_back("the key " + Quoted(key) + " occurs at byte " + std::to_string(first) +
                               ", before its record at byte " + std::to_string(record) + ": the look-up gives " +
                               Quoted(address));
        else
            warnings.push_back("code " + Quoted(code) + " has no record of its own: the look-up finds " + Quoted(key) +
                               " inside other text at byte " + std::to_string(first) + " and gives " + Quoted(address));
    } else if (address.empty()) {
        warnings.push_back("the play address of code " + Quoted(code) + " is empty (nothing, or no backslash, after " +
                           Quoted(key) + ")");
    }
    if (address.find_first_of("\r\n") != std::string::npos)
        warnings.push_back("the play address of code " + Quoted(code) + " runs over a line break (missing backslash?)");
}

}  // namespace

CatalogReport MakeCatalogReport(std::string_view catalog)
{
    CatalogReport report;
    const CategoryTree tree = ReadCategoryTree(catalog);
    ListTree(tree, report.listing);
    CheckIndex(catalog, report.warnings);

    std::set<std::string> names;
    std::vector<std::string> codes;
    std::set<std::string> seenCodes;
    for (const CategoryNode& node : tree.nodes) {
        if (!names.insert(node.text).second)
            continue;
        const std::vector<TutorialRow> rows = ReadTutorialRows(catalog, node.text);
        report.listing += "\nRows of " + Quoted(node.text) + ":\n";
        if (rows.empty())
            report.listing += "  (none)\n";
        for (const TutorialRow& row : rows) {
            report.listing +=
                "  " + row.number + " | " + Quoted(row.name) + " | " + row.source + " | " + Quoted(row.code) + "\n";
            if (seenCodes.insert(row.code).second)
                codes.push_back(row.code);
        }
        CheckSection(catalog, node, report.warnings);
    }

    report.listing += "\nPlay addresses:\n";
    if (codes.empty())
        report.listing += "  (none)\n";
    std::map<std::string, std::string> byFoldedCode;
    for (const std::string& code : codes) {
        report.listing += "  " + Quoted(code) + " -> " + Quoted(ReadPlayAddress(catalog, code)) + "\n";
        if (code.empty())
            continue;  // already reported with its entry
        CheckRecord(catalog, code, report.warnings);
        const auto [it, added] = byFoldedCode.emplace(FoldedCode(code), code);
        if (!added)
            report.warnings.push_back("codes " + Quoted(it->second) + " and " + Quoted(code) +
                                      " differ only in letter case and share one record");
    }
    return report;
}
