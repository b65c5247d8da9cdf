// catalog_make CSV_FILE CATALOG_FILE: makes the catalog document from a spreadsheet's CSV export,
// or refuses, naming the line and column of every row it cannot write safely, and writes nothing.
// catalog_make --from-catalog CATALOG_FILE CSV_FILE: the reverse, for moving a hand-written
// catalog into a spreadsheet once, with a note for each line that would not come back the same.
// Exit status: 0 done, 1 done with warnings or notes, 2 refused or unreadable (nothing written).
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "text/text.h"
#include "tools/catalog_make/catalog_maker.h"
#include "tools/catalog_make/catalog_to_csv.h"
#include "tools/catalog_make/csv_reader.h"
#include "tools/common/tool_io.h"

namespace {

namespace fs = std::filesystem;

int Usage()
{
    std::cerr << "usage: catalog_make CSV_FILE CATALOG_FILE\n"
                 "       catalog_make --from-catalog CATALOG_FILE CSV_FILE\n";
    return 2;
}

// The head's time: SOURCE_DATE_EPOCH when it is set (reproducible output), otherwise now.
std::int64_t MakeTime()
{
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
        char* end = nullptr;
        const long long value = std::strtoll(epoch, &end, 10);
        if (*end == '\0' && value >= 0)
            return value;
    }
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int Make(const fs::path& input, const fs::path& output)
{
    const std::string name = PathText(input);
    std::string bytes;
    if (!ReadWholeFile(input, bytes)) {
        std::cerr << "catalog_make: cannot read " << name << "\n";
        return 2;
    }
    const MadeCatalog made = MakeCatalog(ReadCsv(bytes), MakeTime());
    for (const MakeMessage& refusal : made.refusals)
        std::cerr << name << ": " << DescribeMessage(refusal, made.columnNames) << "\n";
    for (const MakeMessage& warning : made.warnings)
        std::cerr << name << ": warning: " << DescribeMessage(warning, made.columnNames) << "\n";
    if (!made.refusals.empty()) {
        std::cerr << "catalog_make: " << made.refusals.size() << " refusal(s); nothing written\n";
        return 2;
    }
    if (!WriteWholeFile(output, made.document)) {
        std::cerr << "catalog_make: cannot write " << PathText(output) << "\n";
        return 2;
    }
    std::cout << "catalog_make: wrote " << PathText(output) << ": " << made.groups << " groups, " << made.categories
              << " categories, " << made.tutorials << " tutorials, " << made.document.size() << " bytes\n";
    return made.warnings.empty() ? 0 : 1;
}

int FromCatalog(const fs::path& input, const fs::path& output)
{
    std::string bytes;
    if (!ReadWholeFile(input, bytes)) {
        std::cerr << "catalog_make: cannot read " << PathText(input) << "\n";
        return 2;
    }
    // The program keeps the bytes up to the first zero byte, and so does this.
    const CatalogCsv csv = CatalogToCsv(BytesToText(std::move(bytes)));
    if (!WriteWholeFile(output, csv.csv)) {
        std::cerr << "catalog_make: cannot write " << PathText(output) << "\n";
        return 2;
    }
    const std::string name = PathText(output);
    for (const MakeMessage& note : csv.notes)
        std::cerr << name << ": " << DescribeMessage(note, {"group", "category", "code", "name", "source", "address"})
                  << "\n";
    std::cout << "catalog_make: wrote " << name << "; " << csv.notes.size()
              << " note(s) on what would not come back the same\n";
    return csv.notes.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const Utf8Console console;
    const std::vector<fs::path> args = ToolArguments(argc, argv);
    if (args.size() == 3 && args[0] == "--from-catalog")
        return FromCatalog(args[1], args[2]);
    if (args.size() != 2 || args[0].string().rfind("--", 0) == 0)
        return Usage();
    return Make(args[0], args[1]);
}
