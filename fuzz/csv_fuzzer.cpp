// Reads arbitrary bytes as a spreadsheet's CSV export and makes a catalog of them: the reader must
// give well-formed UTF-8 fields in line order, and whatever the maker accepts must read back as
// its rows (the maker checks that itself and refuses otherwise, which here is a fault) and come
// back through --from-catalog with nothing to note.
#include <cstdint>
#include <cstdlib>

#include "text/gbk.h"
#include "tools/catalog_make/catalog_maker.h"
#include "tools/catalog_make/catalog_to_csv.h"
#include "tools/catalog_make/csv_reader.h"

using namespace catalogmake;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const CsvTable table = ReadCsv(bytes);
    int line = 0;
    for (const CsvRecord& record : table.records) {
        if (record.line <= line || record.fields.empty() || record.fields[0].line != record.line)
            std::abort();
        line = record.line;
        for (const CsvField& field : record.fields) {
            if (field.line < line)
                std::abort();
            line = field.line;
            if (table.problems.empty() && jv::gbk::Utf8FormError(field.text) != jv::gbk::kNone)
                std::abort();
        }
    }
    const MadeCatalog made = MakeCatalog(table, 0);
    if (made.readBackDiffered)
        std::abort();
    if (made.document.empty())
        return 0;
    if (!made.refusals.empty() || !CatalogToCsv(made.document).notes.empty())
        std::abort();
    (void)CatalogToCsv(bytes);  // any bytes as a catalog document, too
    return 0;
}
