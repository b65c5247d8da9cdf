// catalog_check FILE: prints, in UTF-8, what the program shows for a catalog document in code
// page 936 (category tree, every node's rows, every code's play address), then warnings about
// entries and records that only work by luck. Exit status: 0 clean, 1 warnings, 2 unreadable.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "text/text.h"
#include "tools/catalog_check/catalog_report.h"
#include "tools/catalog_check/gbk_to_utf8.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: catalog_check CATALOG_FILE\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::cerr << "catalog_check: cannot read " << argv[1] << "\n";
        return 2;
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        std::cerr << "catalog_check: cannot read " << argv[1] << "\n";
        return 2;
    }
    // The program keeps the bytes up to the first zero byte, and so does the check.
    const std::string catalog = BytesToText(bytes.data(), bytes.size());
    const CatalogReport report = MakeCatalogReport(catalog);
    std::cout << GbkToUtf8(report.listing);
    if (report.warnings.empty()) {
        std::cout << "No warnings.\n";
        return 0;
    }
    std::cout << "Warnings (" << report.warnings.size() << "):\n";
    for (const std::string& warning : report.warnings)
        std::cout << "  warning: " << GbkToUtf8(warning) << "\n";
    return 1;
}
