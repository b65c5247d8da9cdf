// catalog_make CSV_FILE CATALOG_FILE: makes the catalog document from a spreadsheet's CSV export,
// or refuses, naming the line and column of every row it cannot write safely, and writes nothing.
// catalog_make --from-catalog CATALOG_FILE CSV_FILE: the reverse, for moving a hand-written
// catalog into a spreadsheet once, with a note for each line that would not come back the same.
// Exit status: 0 done, 1 done with warnings or notes, 2 refused or unreadable (nothing written),
// also when memory runs out.
#include <chrono>
#include <cstdlib>
#include <exception>
#include <new>

#include "text/text.h"
#include "tools/catalog_make/catalog_maker.h"
#include "tools/catalog_make/catalog_to_csv.h"
#include "tools/catalog_make/csv_reader.h"
#include "tools/common/tool_io.h"

using namespace catalogmake;

namespace {

int Usage()
{
    PrintError("usage: catalog_make CSV_FILE CATALOG_FILE\n"
               "       catalog_make --from-catalog CATALOG_FILE CSV_FILE\n");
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

int Make(const std::string& input, const std::string& output)
{
    // Refused before it is read: a file over the cap would take more memory than is there.
    if (const long long size = WholeFileSize(input); size > static_cast<long long>(kMaxCsvBytes)) {
        PrintError(input + ": the file has " + std::to_string(size) + " bytes, more than the " +
                   std::to_string(kMaxCsvBytes) + " the catalog maker takes; nothing written\n");
        return 2;
    }
    std::string bytes;
    if (!ReadWholeFile(input, bytes)) {
        PrintError("catalog_make: cannot read " + input + "\n");
        return 2;
    }
    const MadeCatalog made = MakeCatalog(ReadCsv(bytes), MakeTime());
    for (const MakeMessage& refusal : made.refusals)
        PrintError(input + ": " + DescribeMessage(refusal, made.columnNames) + "\n");
    for (const MakeMessage& warning : made.warnings)
        PrintError(input + ": warning: " + DescribeMessage(warning, made.columnNames) + "\n");
    if (!made.refusals.empty()) {
        PrintError("catalog_make: " + std::to_string(made.refusals.size()) + " refusal(s); nothing written\n");
        return 2;
    }
    if (!WriteWholeFile(output, made.document)) {
        PrintError("catalog_make: cannot write " + output + "\n");
        return 2;
    }
    PrintOut("catalog_make: wrote " + output + ": " + std::to_string(made.groups) + " groups, " +
             std::to_string(made.categories) + " categories, " + std::to_string(made.tutorials) + " tutorials, " +
             std::to_string(made.document.size()) + " bytes\n");
    return made.warnings.empty() ? 0 : 1;
}

int FromCatalog(const std::string& input, const std::string& output)
{
    std::string bytes;
    if (!ReadWholeFile(input, bytes)) {
        PrintError("catalog_make: cannot read " + input + "\n");
        return 2;
    }
    // The program keeps the bytes up to the first zero byte, and so does this.
    const CatalogCsv csv = CatalogToCsv(BytesToText(std::move(bytes)));
    if (!WriteWholeFile(output, csv.csv)) {
        PrintError("catalog_make: cannot write " + output + "\n");
        return 2;
    }
    for (const MakeMessage& note : csv.notes) {
        PrintError(output + ": " + DescribeMessage(note, {"group", "category", "code", "name", "source", "address"}) +
                   "\n");
    }
    PrintOut("catalog_make: wrote " + output + "; " + std::to_string(csv.notes.size()) +
             " note(s) on what would not come back the same\n");
    return csv.notes.empty() ? 0 : 1;
}

int Run(int argc, char** argv)
{
    const std::vector<std::string> args = ToolArguments(argc, argv);
    if (args.size() == 3 && args[0] == "--from-catalog")
        return FromCatalog(args[1], args[2]);
    if (args.size() != 2 || args[0].rfind("--", 0) == 0)
        return Usage();
    return Make(args[0], args[1]);
}

}  // namespace

int main(int argc, char** argv)
{
    const Utf8Console console;
    // The messages are fixed texts: printing them allocates nothing.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        PrintError("catalog_make: out of memory: the file is too large to make a catalog from; nothing written\n");
    } catch (const std::exception&) {
        PrintError("catalog_make: stopped by an unexpected error; nothing written\n");
    }
    return 2;
}
