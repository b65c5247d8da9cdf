// Synthetic catalog documents (code page 936) shaped like the publisher's: an index of groups of
// ten categories, one section of entries per category, one play-address record per entry.
#pragma once

#include <string>

struct GeneratedCatalog {
    std::string text;
    std::string lastCategory;  // name of the category written last
    std::string lastCode;      // code of the entry and record written last
};

GeneratedCatalog GenerateCatalog(int categories, int entriesPerCategory);
