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

// The generator writes a line break after each section's name; this puts a section's name and
// entries on one line, the only layout the keyword search finds entries in.
std::string SectionsOnOneLine(std::string text);
