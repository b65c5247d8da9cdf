// A spreadsheet's CSV export, read as spreadsheets write it: UTF-8 with or without a byte order
// mark, UTF-16 with one ("Unicode text"), or GBK; comma- or tab-separated (whichever the first
// line uses more); fields quoted as RFC 4180 has them, holding delimiters, doubled quotes and line
// breaks; records ending in CRLF, LF or CR.
#pragma once

#include <cstddef>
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

// What a CSV may be, so that making the catalog stays well inside a 32-bit process's memory:
// measured in the i686 build, making costs about 170 bytes per field and 24 per byte of the file
// (bench.csv_memory), so at these caps it needs at most about 400 MB.
inline constexpr std::size_t kMaxCsvBytes = 16 << 20;
inline constexpr std::size_t kMaxCsvFields = 1000000;

// A file over either cap is refused with a problem and no records.
CsvTable ReadCsv(std::string_view bytes);

}  // namespace catalogmake
