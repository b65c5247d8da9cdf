/*
 * Cuts a catalog section into entry pieces and each piece into the cells of one numbered tutorial
 * row. ReadTutorialRows chains these steps: ReadSection picks the node's section by name,
 * EntryPieces splits it, and ReadSectionRows builds one row per piece. The pieces and cells are
 * views into the catalog, and the rows copy them out.
 */
#include "catalog/catalog_reader.h"

#include "text/text.h"
#include "text/text_scan.h"

std::vector<std::string_view> EntryPieces(std::string_view section)
{
    // The pieces SplitText(section, "(") gives after its first one, as views into the section.
    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    bool first = true;
    // Text before the first marker is dropped. Empty pieces between adjacent markers are kept:
    // x((a gives the empty piece and a.
    for (;;) {
        const std::size_t at = textscan::FindAt(section, kEntryOpen, pos, false);
        if (at == textscan::kNone)
            break;
        if (!first)
            pieces.push_back(section.substr(pos, at - pos));
        first = false;
        pos = at + 1;
    }
    // A trailing empty piece is not kept: x(a(b( gives a and b; a section without the marker gives
    // none.
    if (!first && pos < section.size())
        pieces.push_back(section.substr(pos));
    return pieces;
}

TutorialCells ReadTutorialCells(std::string_view piece)
{
    const bool official = !piece.empty() && piece.back() == kOfficialMark;
    TutorialCells cells{{}, official ? kOfficialSource : kContributedSource, {}};
    // The cuts of TextBetween(piece, "", ")_") and TextBetween(piece, ")_", "$" or "&"), made with
    // one scan each: these markers hold no letter and no quote, so neither case nor quotes matter.
    const std::size_t separator = textscan::FindAt(piece, kCodeClose, 0, false);
    // With no kCodeClose, both code and name stay empty, but the source is already set from the
    // last byte.
    if (separator == textscan::kNone)
        return cells;
    cells.code = piece.substr(0, separator);
    const std::string_view rest = piece.substr(separator + kCodeClose.size());
    const char mark = official ? kOfficialMark : kContributedMark;
    // The name ends at the mark that matches the source. Example: ab)_Nm$ gives code ab and name
    // Nm; with no matching mark, the name stays empty.
    const std::size_t end = textscan::FindAt(rest, std::string_view(&mark, 1), 0, false);
    if (end != textscan::kNone)
        cells.name = rest.substr(0, end);
    return cells;
}

TutorialRow BuildTutorialRow(int number, std::string_view piece)
{
    const TutorialCells cells = ReadTutorialCells(piece);
    return {IntToText(number), std::string(cells.name), std::string(cells.source), std::string(cells.code)};
}

std::string_view ReadSection(std::string_view catalog, std::string_view nodeName)
{
    // The two special nodes use one marker on both sides of their section; any other name is found
    // after kSectionOpen, the name and kSectionNameClose, and ends at the next kSectionOpen.
    if (nodeName == kLatestNodeName)
        return TextBetweenView(catalog, kLatestMarker, kLatestMarker);
    if (nodeName == kRecommendedNodeName)
        return TextBetweenView(catalog, kRecommendedMarker, kRecommendedMarker);
    std::string opening;
    opening.reserve(nodeName.size() + 2);
    opening.append(kSectionOpen).append(nodeName).append(kSectionNameClose);
    return TextBetweenView(catalog, opening, kSectionOpen);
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
    // Rows are numbered from 1 in piece order, within this section only.
    for (const std::string_view piece : pieces)
        rows.push_back(BuildTutorialRow(++number, piece));
    return rows;
}
