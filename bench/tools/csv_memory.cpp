// What a spreadsheet costs the catalog maker in memory, per field: the peak of the bytes allocated
// while a generated CSV of short fields is read, and while the whole catalog is made from it. Run
// in each build (the i686 one is what publishers run) to set the maker's caps.
#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/support/allocation_hook.h"
#include "tools/catalog_make/catalog_maker.h"
#include "tools/catalog_make/csv_reader.h"

using namespace catalogmake;

namespace {

long long peak = 0;

void NotePeak(std::size_t size)
{
    peak = std::max(peak, testsupport::LiveAllocatedBytes() + static_cast<long long>(size));
}

// rows tutorials, 6 fields each: the header, then one row per tutorial in 100 categories.
std::string Csv(int rows)
{
    std::string csv = "group,category,code,name,source,address\n";
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        csv += "G" + std::to_string(i / 10000) + ",C" + std::to_string(i / 100) + "," + n + ",T" + n +
               ",官方,http://h/" + n + ".swf\n";
    }
    return csv;
}

}  // namespace

int main()
{
    testsupport::SetAllocationHook(&NotePeak);
    std::printf("%-10s %12s %14s %14s %16s %16s\n", "rows", "fields", "CSV bytes", "read: B/field", "make: B/field",
                "make: B/CSV byte");
    for (int rows : {10000, 40000}) {
        const std::string csv = Csv(rows);
        const long long fields = 6LL * (rows + 1);
        const long long base = testsupport::LiveAllocatedBytes();
        peak = base;
        long long readPeak = 0;
        {
            const CsvTable table = ReadCsv(csv);
            readPeak = peak - base;
            const MadeCatalog made = MakeCatalog(table, 0);
            if (made.document.empty())
                std::printf("refused: %zu refusal(s)\n", made.refusals.size());
        }
        const long long makePeak = peak - base;
        std::printf("%-10d %12lld %14zu %14.1f %16.1f %16.2f\n", rows, fields, csv.size(),
                    double(readPeak) / double(fields), double(makePeak) / double(fields),
                    double(makePeak) / double(csv.size()));
    }
    return 0;
}
