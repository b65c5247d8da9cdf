// Inside the catalog maker: the rows, checked, as groups, categories and tutorials in the order
// the document lists them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_reader.h"
#include "tools/catalog_make/catalog_maker.h"
#include "tools/catalog_make/csv_reader.h"

namespace catalogmake {

enum Column { kGroup, kCategory, kCode, kName, kSource, kAddress, kColumnCount };

// The header names each column answers to (code page 936): English, and the program's own words.
extern const char* const kColumnNames[kColumnCount][2];

struct Cell {
    std::string text;  // code page 936
    int line = 0;
    int column = 0;  // CSV column from 1
    Column field = kGroup;
};

struct Tutorial {
    Cell code, name, source, address;
    bool official = false;
};

enum class CategoryKind { Ordinary, Latest, Recommended };

struct Category {
    Cell name;  // the cell that brought the category in
    int group = -1;
    CategoryKind kind = CategoryKind::Ordinary;
    std::vector<int> entries;  // tutorial indexes, in the list's order
};

struct Group {
    Cell name;
    std::vector<int> categories;
};

struct Model {
    std::vector<Group> groups;
    std::vector<Category> categories;
    std::vector<Tutorial> tutorials;
};

class Messages {
public:
    explicit Messages(MadeCatalog& out) : out_(out) { }
    void Refuse(const Cell& cell, std::string text) { Add(out_.refusals, cell.line, cell.column, std::move(text)); }
    void Refuse(int line, int column, std::string text) { Add(out_.refusals, line, column, std::move(text)); }
    void Warn(const Cell& cell, std::string text) { Add(out_.warnings, cell.line, cell.column, std::move(text)); }
    void Warn(int line, int column, std::string text) { Add(out_.warnings, line, column, std::move(text)); }
    // A refusal of the maker's own read-back: a fault of the maker's, not of the spreadsheet.
    void ReadBackDiffered(int line, int column, std::string text)
    {
        out_.readBackDiffered = true;
        Refuse(line, column, std::move(text));
    }
    bool Refused() const { return !out_.refusals.empty(); }

private:
    static void Add(std::vector<MakeMessage>& to, int line, int column, std::string text)
    {
        to.push_back({line, column, std::move(text)});
    }
    MadeCatalog& out_;
};

// A catalog text for a message: in double quotes, UTF-8, line breaks and tabs made visible.
std::string Show(std::string_view text);

// The rows of the table, checked; what cannot be written goes to the messages' refusals.
Model ReadModel(const CsvTable& table, MadeCatalog& out, Messages& messages);

// The document, or empty with refusals where no order of the play-address records puts each
// record before every other occurrence of its key.
std::string WriteDocument(const Model& model, std::int64_t time, Messages& messages);

}  // namespace catalogmake
