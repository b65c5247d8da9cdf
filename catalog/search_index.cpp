/*
 * Cuts the keyword search's sections into entry pieces once and filters those pieces per keyword.
 * ReadSearchSections finds the sections in a raw catalog by plain byte search.
 */
#include "catalog/search_index.h"

#include <utility>

#include "catalog/catalog_reader.h"
#include "text/text.h"

SearchIndex::SearchIndex(std::vector<std::string> sections) : sections_(std::move(sections))
{
    // Iterates the moved-in sections_, not the parameter, so each piece's view points into strings
    // the index keeps.
    for (const std::string& section : sections_) {
        for (const std::string_view piece : EntryPieces(section))
            pieces_.push_back(piece);
    }
}

std::vector<std::string_view> SearchIndex::Find(std::string_view keyword) const
{
    std::vector<std::string_view> found;
    // Linear scan in catalog order; each piece is tested on its own.
    for (const std::string_view piece : pieces_) {
        if (FindText(piece, keyword) != -1)
            found.push_back(piece);
    }
    return found;
}

std::vector<std::string> ReadSearchSections(std::string_view catalog)
{
    std::vector<std::string> sections;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t open = catalog.find(kSectionNameClose, pos);
        if (open == std::string_view::npos)
            break;
        // A second kSectionNameClose before the "<" stays in the section: a>b>c< gives b>c.
        const std::size_t end = catalog.find_first_of("<\n", open + 1);
        if (end == std::string_view::npos)
            break;
        if (catalog[end] == '\n') {
            // No ">" before this line feed has a "<" after it on its line.
            pos = end + 1;
            continue;
        }
        sections.emplace_back(catalog.substr(open + 1, end - open - 1));
        // The search resumes after the "<", so >a<>b< gives a, then b.
        pos = end + 1;
    }
    return sections;
}
