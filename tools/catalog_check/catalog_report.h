// What the program will show for one catalog document, and where the document is fragile, as
// code page 936 text for the checker to print.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace catalogcheck {

struct CatalogReport {
    std::string listing;                // tree, every node's rows, every code's play address
    std::vector<std::string> warnings;  // one line each
};

CatalogReport MakeCatalogReport(std::string_view catalog);

}  // namespace catalogcheck
