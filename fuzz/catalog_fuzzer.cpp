// Reads arbitrary bytes as a catalog the way the program does: tree, every node's rows, every
// code's play address, and checks the shapes the Windows side relies on.
#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "catalog/catalog_reader.h"
#include "catalog/search_index.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view catalog(reinterpret_cast<const char*>(data), size);
    const CategoryTree tree = ReadCategoryTree(catalog);
    std::size_t appended = 0;
    for (const TreeStep& step : tree.steps) {
        if (step.node < 0 || static_cast<std::size_t>(step.node) >= tree.nodes.size())
            std::abort();
        const CategoryNode& node = tree.nodes[static_cast<std::size_t>(step.node)];
        if (step.kind == TreeStepKind::Expand)
            continue;
        // Nodes are appended in order, each under a node that already exists.
        if (static_cast<std::size_t>(step.node) != appended++ || node.parent >= step.node ||
            (step.kind == TreeStepKind::AppendChild) != (node.parent >= 0))
            std::abort();
    }
    if (appended != tree.nodes.size())
        std::abort();

    std::vector<std::string> names{"", std::string(kLatestNodeName), std::string(kRecommendedNodeName)};
    for (const CategoryNode& node : tree.nodes)
        names.push_back(node.text);
    for (const std::string& name : names) {
        int number = 0;
        for (const TutorialRow& row : ReadTutorialRows(catalog, name)) {
            if (row.number != std::to_string(++number) ||
                (row.source != kOfficialSource && row.source != kContributedSource) ||
                row.name.size() + row.code.size() > catalog.size())
                std::abort();
            if (ReadPlayAddress(catalog, row.code).size() > catalog.size())
                std::abort();
        }
    }
    // The keyword search over the document's sections, with a keyword from its start. Each section
    // lies on one line between a ">" and a "<" of the document.
    const SearchIndex index(ReadSearchSections(catalog));
    for (const std::string& section : index.Sections()) {
        if (section.find_first_of("<\n") != std::string::npos || section.size() >= catalog.size())
            std::abort();
    }
    for (const std::string_view piece : index.Find(catalog.substr(0, std::min<std::size_t>(size, 2)))) {
        if (piece.empty())
            std::abort();  // an empty piece holds no keyword, not even the empty one
    }
    // A row's cells are the TextBetween cuts of its piece.
    for (const std::string_view piece : index.Find("")) {
        const TutorialCells cells = ReadTutorialCells(piece);
        const bool official = !piece.empty() && piece.back() == '$';
        if (cells.code != TextBetweenView(piece, "", ")_") ||
            cells.name != TextBetweenView(piece, ")_", official ? "$" : "&"))
            std::abort();
    }
    (void)BuildTutorialRow(1, catalog);
    (void)ReadVersionNumber(catalog);
    return 0;
}
