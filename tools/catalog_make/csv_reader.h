// A spreadsheet's CSV export, read as spreadsheets write it: UTF-8 with or without a byte order
// mark, UTF-16 with one ("Unicode text"), or GBK; comma- or tab-separated (whichever the first
// line uses more); fields quoted as RFC 4180 has them, holding delimiters, doubled quotes and line
// breaks; records ending in CRLF, LF or CR.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace catalogmake {

struct CsvField {
    std::string text;  // UTF-8
    int line = 0;      // the line the field starts on, from 1
};

struct CsvRecord {
    std::vector<CsvField> fields;
    int line = 0;
};

struct CsvProblem {
    int line = 0;
    int column = 0;  // from 1; 0 when the problem is not in one field
    std::string message;
};

struct CsvTable {
    std::vector<CsvRecord> records;
    std::string encoding;  // "UTF-8", "UTF-16LE", "UTF-16BE" or "GBK"
    char delimiter = ',';
    std::vector<CsvProblem> problems;  // what made fields unreadable; empty when all were read
};

CsvTable ReadCsv(std::string_view bytes);

}  // namespace catalogmake
