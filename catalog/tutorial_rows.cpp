#include "catalog/catalog_reader.h"

#include "catalog/text.h"
#include "catalog/text_scan.h"

namespace {

constexpr std::string_view kLatestMarker = "=最新资源=";
constexpr std::string_view kRecommendedMarker = "=热门推荐=";

// The pieces SplitText(section, "(") gives after its first one, as views into the section.
std::vector<std::string_view> EntryPieces(std::string_view section)
{
    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    bool first = true;
    for (;;) {
        const std::size_t at = textscan::FindAt(section, "(", pos, false);
        if (at == textscan::kNone)
            break;
        if (!first)
            pieces.push_back(section.substr(pos, at - pos));
        first = false;
        pos = at + 1;
    }
    if (!first && pos < section.size())
        pieces.push_back(section.substr(pos));
    return pieces;
}

}  // namespace

TutorialRow BuildTutorialRow(int number, std::string_view piece)
{
    const bool official = !piece.empty() && piece.back() == '$';
    TutorialRow row;
    row.number = IntToText(number);
    row.name = TextBetweenView(piece, ")_", official ? "$" : "&");
    row.source = official ? kOfficialSource : kContributedSource;
    row.code = TextBetweenView(piece, "", ")_");
    return row;
}

std::string_view ReadSection(std::string_view catalog, std::string_view nodeName)
{
    if (nodeName == kLatestNodeName)
        return TextBetweenView(catalog, kLatestMarker, kLatestMarker);
    if (nodeName == kRecommendedNodeName)
        return TextBetweenView(catalog, kRecommendedMarker, kRecommendedMarker);
    std::string opening;
    opening.reserve(nodeName.size() + 2);
    opening.append("<").append(nodeName).append(">");
    return TextBetweenView(catalog, opening, "<");
}

std::vector<TutorialRow> ReadTutorialRows(std::string_view catalog, std::string_view nodeName)
{
    return ReadSectionRows(ReadSection(catalog, nodeName));
}

std::vector<TutorialRow> ReadSectionRows(std::string_view section)
{
    const std::vector<std::string_view> pieces = EntryPieces(section);
    std::vector<TutorialRow> rows;
    rows.reserve(pieces.size());
    int number = 0;
    for (const std::string_view piece : pieces)
        rows.push_back(BuildTutorialRow(++number, piece));
    return rows;
}
