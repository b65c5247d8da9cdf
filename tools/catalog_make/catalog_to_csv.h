// The reverse of the catalog maker: a catalog document, as the program reads it, written out as
// the maker's CSV (UTF-8 with a byte order mark, so a spreadsheet opens it in Chinese), with a
// note for each line that would not come back the same through the maker.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/catalog_make/catalog_maker.h"

namespace catalogmake {

struct CatalogCsv {
    std::string csv;                 // UTF-8, CRLF line ends
    std::vector<MakeMessage> notes;  // line: the CSV's line; 0 for what no line can hold
};

CatalogCsv CatalogToCsv(std::string_view document);

}  // namespace catalogmake
