/*
 * Turns a checked CSV table into a catalog document, refusing at the first stage that fails: the
 * table's own parse problems, then ReadModel, then WriteDocument, then a read-back check. One
 * Messages object writes every refusal and warning into the MadeCatalog being built, so a later
 * stage runs only when no earlier stage has refused. Verify reads the written document with the
 * program's own readers and compares the category tree, each section's rows and each play-address
 * record against the model. MakeCatalog then drops warnings when anything was refused and sorts
 * both lists by CSV place. DescribeMessage formats one message for printing.
 */
#include "tools/catalog_make/catalog_maker.h"

#include <algorithm>

#include "catalog/catalog_reader.h"
#include "catalog/catalog_scan.h"
#include "tools/catalog_make/catalog_model.h"

namespace catalogmake {

namespace {

// Rows are numbered from 1 in the category's entry order. The source word comes from the official
// flag rather than the cell. Example: entries {4, 1} give row "1" for tutorial 4 and row "2" for
// tutorial 1.
std::vector<TutorialRow> ExpectedRows(const Model& model, const Category& category)
{
    std::vector<TutorialRow> rows;
    for (const int t : category.entries) {
        const Tutorial& tutorial = model.tutorials[std::size_t(t)];
        // The row count before the push is the 1-based position of the row being added.
        rows.push_back({std::to_string(rows.size() + 1), tutorial.name.text,
                        std::string(tutorial.official ? kOfficialSource : kContributedSource), tutorial.code.text});
    }
    return rows;
}

// Reads the document back as the program does (the sections and records through the checker's
// one-pass scan, which finds what the readers find) and refuses at the first row it would show
// otherwise. Nothing the rules let through should get here.
void Verify(const Model& model, std::string_view document, Messages& messages)
{
    // Each mismatch goes through ReadBackDiffered, so readBackDiffered is set and the refusal
    // points at the spreadsheet cell that produced the row.
    const auto refuse = [&](const Cell& cell, const std::string& what) {
        messages.ReadBackDiffered(cell.line, cell.column,
                                  "the document made from this row reads back differently (" + what +
                                      "); this is a fault of catalog_make, please report it");
    };
    // The expected node order is each group with parent -1, followed directly by its categories,
    // whose parent is that group's node index. Example: groups A (x, y) and B (z) give nodes A, x,
    // y, B, z with parents -1, 0, 0, -1, 3.
    const CategoryTree tree = ReadCategoryTree(document);
    std::size_t node = 0;
    for (const Group& group : model.groups) {
        // This is kept so that the group's categories can be checked against it as their parent.
        const std::size_t groupNode = node;
        if (node >= tree.nodes.size() || tree.nodes[node].text != group.name.text ||
            tree.nodes[node].image != kGroupImage || tree.nodes[node].parent != -1) {
            refuse(group.name, "the group's node");
            return;
        }
        ++node;
        for (const int c : group.categories) {
            const Category& category = model.categories[std::size_t(c)];
            if (node >= tree.nodes.size() || tree.nodes[node].text != category.name.text ||
                tree.nodes[node].parent != int(groupNode) || tree.nodes[node].image != kCategoryImage) {
                refuse(category.name, "the category's node");
                return;
            }
            ++node;
        }
    }
    // Every model node matched, but the tree read back has more nodes than the model made.
    if (node != tree.nodes.size()) {
        messages.ReadBackDiffered(0, 0, "the document's tree has nodes no row made; this is a fault of catalog_make");
        return;
    }

    // One scan serves both lookups below: the section openings and the record keys.
    const CatalogScan scan(document, "<\\");
    std::vector<std::string> openings;
    std::vector<const Cell*> owners;
    std::vector<const Category*> categories;
    // Groups come first and push a null category, so the three vectors stay index-aligned and a
    // group's section is expected to list no rows.
    for (const Group& group : model.groups) {
        openings.push_back("<" + group.name.text + ">");
        owners.push_back(&group.name);
        categories.push_back(nullptr);
    }
    for (const Category& category : model.categories) {
        // The latest and recommended lists are read by node name through ReadSection; they get no
        // opening in the scan.
        if (category.kind != CategoryKind::Ordinary) {
            const std::string_view name =
                category.kind == CategoryKind::Latest ? kLatestNodeName : kRecommendedNodeName;
            if (ReadSectionRows(ReadSection(document, name)) != ExpectedRows(model, category))
                refuse(category.name, "the special list's rows");
            continue;
        }
        openings.push_back("<" + category.name.text + ">");
        owners.push_back(&category.name);
        categories.push_back(&category);
    }
    // at[i] is where openings[i] first occurs, and the rows are read from just after that opening
    // up to the next '<'.
    const std::vector<std::size_t> at = scan.FirstOccurrences(openings);
    for (std::size_t i = 0; i < openings.size(); ++i) {
        const std::vector<TutorialRow> rows = ReadSectionRows(scan.Between(at[i], openings[i].size(), '<'));
        // A group's opening must yield no rows; a category's must yield exactly its expected rows.
        if (categories[i] ? rows != ExpectedRows(model, *categories[i]) : !rows.empty())
            refuse(*owners[i], "the rows listed for this name");
    }

    // Each record's key is the code between underscores, and the address runs from after the key
    // up to the next backslash. Example: code A1 gives key "_A1_".
    std::vector<std::string> keys;
    for (const Tutorial& tutorial : model.tutorials)
        keys.push_back("_" + tutorial.code.text + "_");
    const std::vector<std::size_t> keyAt = scan.FirstOccurrences(keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (scan.Between(keyAt[i], keys[i].size(), '\\') != model.tutorials[i].address.text)
            refuse(model.tutorials[i].address, "the play address");
    }
}

}  // namespace

namespace {

// Each stage runs only when nothing has been refused so far.
MadeCatalog Make(const CsvTable& table, std::int64_t time)
{
    using namespace catalogmake;
    MadeCatalog out;
    Messages messages(out);
    for (const CsvProblem& problem : table.problems)
        messages.Refuse(problem.line, problem.column, problem.message);
    if (messages.Refused())
        return out;
    const Model model = ReadModel(table, out, messages);
    // The counts are filled in before checking for refusals, so a caller sees them even when the
    // model is refused.
    out.groups = int(model.groups.size());
    out.categories = int(model.categories.size());
    out.tutorials = int(model.tutorials.size());
    if (messages.Refused())
        return out;
    std::string document = WriteDocument(model, time, messages);
    if (messages.Refused())
        return out;
    // The document is handed out only when the read-back matches, so a refused result always has
    // an empty document.
    Verify(model, document, messages);
    if (!messages.Refused())
        out.document = std::move(document);
    return out;
}

}  // namespace

MadeCatalog MakeCatalog(const CsvTable& table, std::int64_t time)
{
    MadeCatalog out = Make(table, time);
    // A refused result keeps no warnings, since they describe a document that is not produced.
    if (!out.refusals.empty())
        out.warnings.clear();  // they are about a document that is not made
    const auto byPlace = [](const MakeMessage& a, const MakeMessage& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    };
    std::stable_sort(out.refusals.begin(), out.refusals.end(), byPlace);
    std::stable_sort(out.warnings.begin(), out.warnings.end(), byPlace);
    return out;
}

std::string DescribeMessage(const MakeMessage& message, const std::vector<std::string>& columnNames)
{
    std::string where;
    if (message.line > 0)
        where = "line " + std::to_string(message.line);
    if (message.column > 0) {
        where += (where.empty() ? "" : ", ") + std::string("column ") + std::to_string(message.column);
        if (std::size_t(message.column) <= columnNames.size() && !columnNames[std::size_t(message.column) - 1].empty())
            where += " (" + columnNames[std::size_t(message.column) - 1] + ")";
    }
    return where.empty() ? message.text : where + ": " + message.text;
}

}  // namespace catalogmake
