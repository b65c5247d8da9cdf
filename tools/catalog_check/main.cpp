// catalog_check FILE: prints, in UTF-8, what the program shows for a catalog document in code
// page 936 (category tree, every node's rows, every code's play address), then warnings about
// entries and records that only work by luck. Exit status: 0 clean, 1 warnings, 2 unreadable.
#include "text/gbk.h"
#include "text/text.h"
#include "tools/catalog_check/catalog_report.h"
#include "tools/common/tool_io.h"

using namespace catalogcheck;

int main(int argc, char** argv)
{
    const Utf8Console console;
    const std::vector<std::string> args = ToolArguments(argc, argv);
    if (args.size() != 1) {
        PrintError("usage: catalog_check CATALOG_FILE\n");
        return 2;
    }
    std::string bytes;
    if (!ReadWholeFile(args[0], bytes)) {
        PrintError("catalog_check: cannot read " + args[0] + "\n");
        return 2;
    }
    // The program keeps the bytes up to the first zero byte, and so does the check.
    const std::string catalog = BytesToText(bytes.data(), bytes.size());
    const CatalogReport report = MakeCatalogReport(catalog);
    PrintOut(jv::gbk::ToUtf8Escaped(report.listing));
    if (report.warnings.empty()) {
        PrintOut("No warnings.\n");
        return 0;
    }
    PrintOut("Warnings (" + std::to_string(report.warnings.size()) + "):\n");
    for (const std::string& warning : report.warnings)
        PrintOut("  warning: " + jv::gbk::ToUtf8Escaped(warning) + "\n");
    return 1;
}
