// The catalog maker: a spreadsheet's rows (one tutorial a row) made into a catalog document that
// the program reads back exactly as the rows say, or refused, with nothing made, where no document
// could say it safely.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/catalog_make/csv_reader.h"

namespace catalogmake {

struct MakeMessage {
    int line = 0;      // CSV line from 1; 0 for the file as a whole
    int column = 0;    // CSV column from 1; 0 when the message is about no one column
    std::string text;  // UTF-8
};

struct MadeCatalog {
    std::string document;                  // code page 936; empty when refused
    std::vector<MakeMessage> refusals;     // not empty: nothing may be written
    bool readBackDiffered = false;         // refused by the maker's own read-back: its own fault
    std::vector<MakeMessage> warnings;     // written all the same
    std::vector<std::string> columnNames;  // the header row's texts (UTF-8), to name columns by
    int groups = 0, categories = 0, tutorials = 0;
};

// `time`: seconds since 1970 (UTC) for the document's head.
MadeCatalog MakeCatalog(const CsvTable& table, std::int64_t time);

// "line 12, column 4 (name): ..." for printing.
std::string DescribeMessage(const MakeMessage& message, const std::vector<std::string>& columnNames);

}  // namespace catalogmake
