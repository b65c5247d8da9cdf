/*
 * Builds a readable report on a catalog document: a listing of its category tree, the rows of each
 * node's section and the play address of each code, plus warnings whose messages describe each
 * suspect layout. MakeCatalogReport reads the tree and checks the index, then locates each
 * distinct node's section and each distinct code's record through one CatalogScan, batching the
 * searches with FirstOccurrences. The Check functions only append warnings, while the listing is
 * written in order: tree first, then rows by node, then addresses.
 */
#include "tools/catalog_check/catalog_report.h"

#include <map>
#include <set>

#include "catalog/catalog_reader.h"
#include "catalog/catalog_scan.h"
#include "text/ascii.h"
#include "text/text.h"
#include "tools/common/tool_io.h"

namespace catalogcheck {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A play-address record normally starts a line or follows the previous record's backslash.
bool StartsRecord(std::string_view catalog, int position)
{
    // position is 1-based, so catalog[position - 2] is the byte just before it: position 5 checks
    // catalog[3]. Position 1 is the start of the document.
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
    // children[0] holds the top-level nodes, children[i + 1] those of node i, in creation order.
    std::vector<std::vector<std::size_t>> children(tree.nodes.size() + 1);
    for (std::size_t i = 0; i < tree.nodes.size(); ++i)
        children[static_cast<std::size_t>(tree.nodes[i].parent + 1)].push_back(i);
    // A lambda cannot name itself, so it receives itself as self to recurse; each level indents
    // four more spaces, depth 1 giving six.
    const auto print = [&](const auto& self, std::size_t list, std::size_t depth) -> void {
        for (const std::size_t i : children[list]) {
            const CategoryNode& node = tree.nodes[i];
            out += std::string(2 + 4 * depth, ' ');
            out += node.image == kGroupImage ? "[group] " : "";
            out += Quoted(node.text);
            out += node.expanded ? " (expanded)\n" : "\n";
            // The children of node i are kept at list i + 1.
            self(self, i + 1, depth + 1);
        }
    };
    print(print, 0, 0);
}

void CheckIndex(std::string_view catalog, std::vector<std::string>& warnings)
{
    // FindText returns 1-based positions, which the warnings report as byte numbers.
    const int open = FindText(catalog, "[");
    if (open == -1) {
        warnings.push_back("the document has no \"[\": the category tree is empty");
        return;
    }
    // Only the text between the first "[" and the next "]" is taken as the index.
    const std::string_view index = TextBetweenView(catalog, "[", "]");
    if (index.empty() || index[0] != '*') {
        // open + 1 as a 1-based start is the byte right after the first "[": with open 5 the scan
        // begins at offset 5.
        if (const int later = FindText(catalog, "[*", open + 1); later != -1) {
            warnings.push_back("a \"[\" at byte " + std::to_string(open) + " comes before the index at byte " +
                               std::to_string(later) + ": the tree is read from the text after the first \"[\"");
        } else if (index.empty()) {
            warnings.push_back("the category index is empty or has no closing \"]\": the category tree is empty");
        } else {
            warnings.push_back("the category index does not start with a group entry: entries before the first "
                               "group hang under the first node");
        }
    }
    // Entries are separated by "|"; a group entry starts with "*".
    const TextArray entries = SplitText(index, "|");
    if (!entries.empty() && (entries.back().empty() || entries.back()[0] != '*')) {
        warnings.push_back("the category index does not end with a closing group entry (\"*\"): the last group "
                           "stays collapsed");
    }
}

bool IsSpecialName(std::string_view name)
{
    return name == kLatestNodeName || name == kRecommendedNodeName;
}

// The marker that opens the section of a node name; "#引号" in a name stands for a double quote.
std::string SectionMarker(std::string_view name)
{
    // Case-sensitive, so only the exact quote marker is rewritten: name a#引号b gives <a"b>.
    return ReplaceSubtext("<" + std::string(name) + ">", "#引号", "\"", {}, {}, true);
}

// The marker that starts the play-address record of a code.
std::string RecordKey(std::string_view code)
{
    // Code AB gives the key _AB_.
    return ReplaceSubtext("_" + std::string(code) + "_", "#引号", "\"", {}, {}, true);
}

void CheckSection(std::string_view section, const CategoryNode& node, std::vector<std::string>& warnings)
{
    if (section.empty()) {
        // Only a node with kCategoryImage gets a warning for an empty section.
        if (node.image == kCategoryImage)
            warnings.push_back("category " + Quoted(node.text) + " has no section: its list is empty");
        return;
    }
    // The keyword search takes a section from a ">" to the next "<" on the same line only.
    if (!IsSpecialName(node.text) && section.find('\n') != std::string_view::npos) {
        warnings.push_back("the keyword search cannot see the section of " + Quoted(node.text) +
                           ": its \">\" has no \"<\" later on the same line");
    }
    // The text before the first "(" is not an entry, so counting starts at piece 1, which is also
    // the row number passed to BuildTutorialRow.
    const TextArray pieces = SplitText(section, "(");
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        const std::string& piece = pieces[k];
        const std::string where = "entry " + std::to_string(k) + " of " + Quoted(node.text);
        if (piece.empty()) {
            warnings.push_back(where + " is empty (two \"(\" in a row): it shows as an empty row");
            continue;
        }
        const TutorialRow row = BuildTutorialRow(static_cast<int>(k), piece);
        // Without ")_" the code check is skipped, since there is no code to test.
        if (FindText(piece, ")_") == -1) {
            warnings.push_back(where + " " + Quoted(piece) + " has no \")_\": no code and no name");
        } else if (row.code.find('_') != std::string::npos) {
            warnings.push_back(where + ": code " + Quoted(row.code) +
                               " contains \"_\": its key can match inside another record");
        }
        // A final "$" or "&" ends the entry as expected; nothing more to check.
        if (piece.back() == '$' || piece.back() == '&')
            continue;
        // Trailing whitespace is trimmed to see what the entry ends with: "$" followed only by
        // whitespace gets its own warning, while "&" followed by whitespace passes.
        std::size_t end = piece.size();
        while (end > 0 && IsSpace(piece[end - 1]))
            --end;
        if (end > 0 && piece[end - 1] == '$') {
            warnings.push_back(where +
                               ": text after its \"$\" (a line break?) makes it show as \"网友\" with "
                               "name " +
                               Quoted(row.name));
        } else if (end == 0 || piece[end - 1] != '&') {
            warnings.push_back(where + " " + Quoted(piece) + " does not end with \"$\" or \"&\": it shows as \"网友\"");
        }
    }
}

// first: where the look-up finds the code's key; record: where the key first starts a record.
void CheckRecord(std::string_view code, std::string_view key, std::size_t first, std::size_t record,
                 std::string_view address, std::vector<std::string>& warnings)
{
    // first is kNone when the key occurs nowhere.
    if (first == CatalogScan::kNone) {
        warnings.push_back("code " + Quoted(code) + " has no play-address record");
        return;
    }
    // Offsets are 0-based; messages give 1-based byte numbers.
    const std::string firstByte = std::to_string(first + 1);
    // When the first occurrence does not start a record, the look-up reads its address from the
    // wrong place: an earlier stray match or, with no record at all, unrelated text.
    if (record != first) {
        if (record != CatalogScan::kNone) {
            warnings.push_back("the key " + Quoted(key) + " occurs at byte " + firstByte +
                               ", before its record at byte " + std::to_string(record + 1) + ": the look-up gives " +
                               Quoted(address));
        } else {
            warnings.push_back("code " + Quoted(code) + " has no record of its own: the look-up finds " + Quoted(key) +
                               " inside other text at byte " + firstByte + " and gives " + Quoted(address));
        }
    } else if (address.empty()) {
        warnings.push_back("the play address of code " + Quoted(code) + " is empty (nothing, or no backslash, after " +
                           Quoted(key) + ")");
    }
    // Checked in every case, since the address listed is the one the look-up yields.
    if (address.find_first_of("\r\n") != std::string_view::npos)
        warnings.push_back("the play address of code " + Quoted(code) + " runs over a line break (missing backslash?)");
}

}  // namespace

CatalogReport MakeCatalogReport(std::string_view catalog)
{
    CatalogReport report;
    const CategoryTree tree = ReadCategoryTree(catalog);
    ListTree(tree, report.listing);
    CheckIndex(catalog, report.warnings);
    const CatalogScan scan(catalog, "<\\");

    // Every distinct node name once, in tree order, with the section it selects.
    std::set<std::string_view> names;
    // names holds views into tree.nodes, which lives until the function returns; nodes and
    // openings stay index-aligned, one entry per distinct name.
    std::vector<const CategoryNode*> nodes;
    std::vector<std::string> openings;
    for (const CategoryNode& node : tree.nodes) {
        if (!names.insert(node.text).second)
            continue;
        nodes.push_back(&node);
        // Special names get an empty opening so the vectors stay aligned; their section comes from
        // ReadSection instead.
        openings.push_back(IsSpecialName(node.text) ? std::string() : SectionMarker(node.text));
    }
    // sectionAt[i] is the result for openings[i], and so belongs to nodes[i].
    const std::vector<std::size_t> sectionAt = scan.FirstOccurrences(openings);

    std::vector<std::string> codes;
    std::set<std::string> seenCodes;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const CategoryNode& node = *nodes[i];
        const std::string_view section = IsSpecialName(node.text) ? ReadSection(catalog, node.text)
                                                                  : scan.Between(sectionAt[i], openings[i].size(), '<');
        const std::vector<TutorialRow> rows = ReadSectionRows(section);
        report.listing += "\nRows of " + Quoted(node.text) + ":\n";
        if (rows.empty())
            report.listing += "  (none)\n";
        for (const TutorialRow& row : rows) {
            report.listing +=
                "  " + row.number + " | " + Quoted(row.name) + " | " + row.source + " | " + Quoted(row.code) + "\n";
            // seenCodes keeps the first appearance of each code, so codes lists them in the order
            // rows are listed.
            if (seenCodes.insert(row.code).second)
                codes.push_back(row.code);
        }
        CheckSection(section, node, report.warnings);
    }

    std::vector<std::string> keys;
    keys.reserve(codes.size());
    for (const std::string& code : codes)
        keys.push_back(RecordKey(code));
    const std::vector<std::size_t> keyAt = scan.FirstOccurrences(keys);
    // keyAt takes any occurrence of a key, recordAt only one that starts a record; the predicate
    // gets a 0-based offset and StartsRecord wants 1-based, hence at + 1. CheckRecord compares the
    // two.
    const std::vector<std::size_t> recordAt =
        scan.FirstOccurrences(keys, [&](std::size_t at) { return StartsRecord(catalog, static_cast<int>(at + 1)); });

    report.listing += "\nPlay addresses:\n";
    if (codes.empty())
        report.listing += "  (none)\n";
    std::map<std::string, std::string> byFoldedCode;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::string& code = codes[i];
        // The address listed is read at keyAt, the occurrence the look-up uses, not at recordAt.
        const std::string_view address = scan.Between(keyAt[i], keys[i].size(), '\\');
        report.listing += "  " + Quoted(code) + " -> " + Quoted(address) + "\n";
        if (code.empty())
            continue;  // already reported with its entry
        CheckRecord(code, keys[i], keyAt[i], recordAt[i], address, report.warnings);
        // Keyed by the lowered code; a later code with the same lowered form is reported against
        // the first one seen.
        const auto [it, added] = byFoldedCode.emplace(jv::AsciiLowered(code), code);
        if (!added) {
            report.warnings.push_back("codes " + Quoted(it->second) + " and " + Quoted(code) +
                                      " differ only in letter case and share one record");
        }
    }
    return report;
}

}  // namespace catalogcheck
