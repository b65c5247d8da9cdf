// Catalog road timing through the real MainWindow in this process, against a loopback HTTP server:
// the press of `PS教程` until the tree is built, a category fill of 1,000 rows, and one keystroke's
// search, with the system's VBScript.RegExp and with the built-in engine that stands in where it
// is missing, with their parts measured alone and a plain scan of the catalog as the floor. Prints
// tables in UTF-8 (best and median of several rounds, milliseconds); asserts nothing.
//   usage: bench.app.catalog_timing.exe [ROUNDS] [tree] [fill] [search]   (all tables by default)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/category_tree.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/tutorial_list.h"
#include "app/web_server.h"
#include "automation/dispatch.h"
#include "bench/catalog_generator.h"
#include "catalog/catalog_reader.h"
#include "net/http.h"
#include "pattern/batch_text_between.h"
#include "pattern/builtin_regex.h"
#include "pattern/regex_object.h"
#include "tests/app/app_test_support.h"
#include "tests/fakes/http_server.h"
#include "tests/support/message_pump.h"
#include "text/code_page.h"
#include "text/text.h"
#include "ui/form.h"
#include "ui/report_rows.h"
#include "ui/runtime.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::PumpUntil;

constexpr int kPerCategory = 100;

struct Figures {
    double best = 0;
    double median = 0;
};

Figures Summarise(std::vector<double> samples)
{
    if (samples.empty())
        return {-1, -1};
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return {samples.front(), n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2};
}

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// printf to stdout in UTF-8: the program's texts, and so the labels here, are code page 936.
void Print(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char buffer[1024];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length <= 0)
        return;
    const std::wstring wide = jv::Widen(std::string_view(buffer, std::min<std::size_t>(length, sizeof buffer - 1)));
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), size, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

Figures Time(int rounds, const std::function<void()>& work)
{
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        work();
        samples.push_back(Since(start));
    }
    return Summarise(samples);
}

struct Catalog {
    int entries;
    int categories;
    std::string text;
    std::string lastCategory;
};

Catalog Make(int categories, int perCategory)
{
    GeneratedCatalog generated = GenerateCatalog(categories, perCategory);
    return {categories * perCategory, categories, SectionsOnOneLine(std::move(generated.text)), generated.lastCategory};
}

int TreeCount(HWND tree)
{
    return int(SendMessageW(tree, TVM_GETCOUNT, 0, 0));
}

HTREEITEM PreviousSibling(HWND tree, HTREEITEM item)
{
    return HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PREVIOUS, LPARAM(item)));
}

class Harness {
public:
    explicit Harness(int rounds) : rounds_(rounds)
    {
        // The program's UI thread keeps COM initialised from start-up on (the player's module does
        // it when it is mapped), so each search's own COM use only counts one more.
        CoInitialize(nullptr);
        ui::Initialize();
        app::webServerHost = server_.Host();
        main_ = app::LoadMainWindow();
        if (!main_)
            return;
        tree_ = main_->Find(app::main_controls::kCategoryTree);
        list_ = main_->Find(app::main_controls::kTutorialList);
        box_ = main_->Find(app::main_controls::kSearchBox);
    }
    ~Harness()
    {
        testsupport::DestroyOpenForms(0);
        ui::Shutdown();
        CoUninitialize();
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    bool Ready() const { return main_ && tree_ && list_ && box_; }

    // One press of the tutorials button, until the tree shows the served catalog; -1 when it never
    // does. The replacement of CatalogText and the rebuild are one unit on this thread, so the new
    // text being in place means the tree is complete.
    double PressUntilTreeBuilt(const Catalog& catalog, int nodes)
    {
        app::CatalogText.clear();
        HWND button = main_->Find("PS教程");
        const auto start = Clock::now();
        PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        if (!PumpUntil([&] { return app::CatalogText.size() == catalog.text.size(); }, 120000))
            return -1;
        const double elapsed = Since(start);
        return TreeCount(tree_) == nodes ? elapsed : -1;
    }

    void Serve(const Catalog& catalog) { server_.Set("/kest/config.html", {.body = catalog.text}); }

    void TreeTable(const std::vector<Catalog>& catalogs)
    {
        Print("\nPress of PS教程 until the tree is built (download on the worker, text replaced and tree\n"
              "rebuilt on the UI thread); for comparison the download alone, the rebuild alone (with\n"
              "the tree's repaint) and the same rebuild with the tree's drawing off (WM_SETREDRAW).\n");
        Print("%8s %6s %7s %6s | %16s | %16s | %16s | %16s\n", "entries", "cats", "MB", "nodes", "press->tree",
              "HttpGet alone", "rebuild alone", "redraw off");
        Print("%8s %6s %7s %6s | %7s %8s | %7s %8s | %7s %8s | %7s %8s\n", "", "", "", "", "best", "median", "best",
              "median", "best", "median", "best", "median");
        for (const Catalog& catalog : catalogs) {
            Serve(catalog);
            app::CatalogText = catalog.text;
            app::RebuildCategoryTree(*main_);
            const int nodes = TreeCount(tree_);
            std::vector<double> presses;
            for (int r = 0; r < rounds_; ++r)
                presses.push_back(PressUntilTreeBuilt(catalog, nodes));
            const bool allBuilt = std::find(presses.begin(), presses.end(), -1.0) == presses.end();
            const Figures press = allBuilt ? Summarise(presses) : Figures{-1, -1};
            std::size_t received = 0;
            const std::string url = app::WebServerUrl("/kest/config.html");
            const Figures download = Time(rounds_, [&] { received = HttpGet(url).size(); });
            const Figures rebuild = Time(rounds_, [&] {
                app::RebuildCategoryTree(*main_);
                UpdateWindow(tree_);
            });
            // The same rebuild with the tree's drawing switched off meanwhile, to show what the
            // tree control's own per-insert upkeep costs.
            const Figures quiet = Time(rounds_, [&] {
                SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
                app::RebuildCategoryTree(*main_);
                SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
                InvalidateRect(tree_, nullptr, TRUE);
                UpdateWindow(tree_);
            });
            Print("%8d %6d %7.2f %6d | %7.2f %8.2f | %7.2f %8.2f | %7.2f %8.2f | %7.2f %8.2f%s\n", catalog.entries,
                  catalog.categories, catalog.text.size() / 1048576.0, nodes, press.best, press.median, download.best,
                  download.median, rebuild.best, rebuild.median, quiet.best, quiet.median,
                  received == catalog.text.size() ? "" : "  (download incomplete)");
        }
    }

    // Alternates between the last two categories of the catalog, each with `perCategory` entries.
    void FillTable(const std::vector<Catalog>& catalogs, int perCategory)
    {
        Print("\nCategory fill: selecting a tree node whose section has %d entries, until the list holds\n"
              "its rows (the section is the catalog's last, so its marker is searched for longest).\n",
              perCategory);
        Print("%8s %7s %6s | %16s\n", "entries", "MB", "rows", "select->filled");
        Print("%8s %7s %6s | %7s %8s\n", "", "", "", "best", "median");
        for (const Catalog& catalog : catalogs) {
            app::CatalogText = catalog.text;
            app::RebuildCategoryTree(*main_);
            HTREEITEM last = apptest::FindTreeNode(tree_, catalog.lastCategory);
            HTREEITEM other = last ? PreviousSibling(tree_, last) : nullptr;
            if (!last || !other) {
                Print("%8d  (category nodes not found)\n", catalog.entries);
                continue;
            }
            std::vector<double> samples;
            int rows = -1;
            bool allFull = true;
            for (int r = 0; r < rounds_; ++r) {
                HTREEITEM node = r % 2 ? other : last;
                const auto start = Clock::now();
                SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, LPARAM(node));
                samples.push_back(Since(start));
                rows = ui::RowCount(list_);
                allFull = allFull && rows == perCategory;
            }
            const Figures fill = Summarise(samples);
            Print("%8d %7.2f %6d | %7.2f %8.2f%s\n", catalog.entries, catalog.text.size() / 1048576.0, rows, fill.best,
                  fill.median, allFull ? "" : "  (a fill had the wrong row count)");
        }
    }

    // One keystroke's search on each engine, with its parts alone: the engine's own run over the
    // catalog already in UTF-16 (the component's "Execute", or the built-in engine's compile and
    // run), the whole extraction (BatchTextBetween), the matching rows from the sections, and the
    // list's refill.
    void SearchTable(const std::vector<Catalog>& catalogs)
    {
        struct Keyword {
            const char* label;
            std::wstring typed;
            bool everyEntry;  // every entry piece holds it; otherwise none does
        };
        const Keyword keywords[] = {{"课 (every entry)", L"\u8BFE", true},
                                    {"无此教程 (none)", L"\u65E0\u6B64\u6559\u7A0B", false}};
        struct Engine {
            const char* label;
            const wchar_t* progId;
        };
        const Engine engines[] = {{"VBScript.RegExp", L"VBScript.RegExp"}, {"built-in", L"Jorvane.NoSuchRegExp"}};

        Print("\nOne keystroke's search: SetWindowText on the search box until the list is refilled (the\n"
              "handler runs inside the call), on the system's VBScript.RegExp and on the built-in engine that\n"
              "stands in where it is missing. Parts, each alone: engine = the component's Execute, or the\n"
              "built-in engine's compile and run, over the catalog already in UTF-16; own = keystroke - engine,\n"
              "the program's share; extract = BatchTextBetween; pieces = the matching entry pieces of the\n"
              "sections; fill = the list emptied and refilled with their rows; repaint = the list's repaint\n"
              "afterwards (median). Floor: one memchr pass over the catalog for the keyword. Parts are the\n"
              "best of their rounds, which stands up best to a busy machine; own compares the best keystroke\n"
              "with the best engine run. The empty catalog shows what a keystroke costs with nothing to\n"
              "search: the edit box's own handling of the new text, reading it back, the component's\n"
              "creation and the list's update.\n");
        main_->SelectPage(app::main_controls::kPages, 2);  // the list's page, so refills are drawn
        Print("%8s %6s %-17s %-16s %6s | %7s %7s | %7s %7s | %7s %6s %6s | %7s | %6s\n", "entries", "MB", "keyword",
              "engine", "rows", "best", "median", "engine", "own", "extract", "pieces", "fill", "repaint", "floor");
        for (const Catalog& catalog : catalogs) {
            app::CatalogText = catalog.text;
            const std::wstring wide = jv::Widen(catalog.text);
            const Figures engineAlone[] = {ComponentExecute(catalog.text), BuiltInRun(wide)};
            for (const Keyword& keyword : keywords) {
                const std::string needle = jv::Narrow(keyword.typed);
                std::size_t occurrences = 0;
                const Figures floor = Time(rounds_, [&] { occurrences += Occurrences(app::CatalogText, needle); });
                for (std::size_t e = 0; e < std::size(engines); ++e) {
                    jv::pattern::SetRegexComponentProgId(engines[e].progId);
                    TextArray sections;
                    const Figures extract =
                        Time(rounds_, [&] { BatchTextBetween(app::CatalogText, ">", "<", sections); });
                    std::vector<std::string_view> pieces;
                    const Figures search = Time(rounds_, [&] { pieces = SearchEntryPieces(sections, needle); });
                    const Figures fill = Refill(pieces);

                    std::vector<double> keystrokes, repaints;
                    int shown = -1;
                    bool allRight = true;
                    for (int r = 0; r < rounds_; ++r) {
                        // Another text first, so every timed call changes the box and its rows.
                        SetWindowTextW(box_, keyword.everyEntry ? L"\u65E0\u6B64\u6559\u7A0B" : L"\u8BFE");
                        UpdateWindow(list_);
                        const auto start = Clock::now();
                        SetWindowTextW(box_, keyword.typed.c_str());
                        keystrokes.push_back(Since(start));
                        shown = ui::RowCount(list_);
                        allRight = allRight && shown == (keyword.everyEntry ? catalog.entries : 0) &&
                                   shown == static_cast<int>(pieces.size());
                        const auto paintStart = Clock::now();
                        UpdateWindow(list_);
                        repaints.push_back(Since(paintStart));
                    }
                    const Figures keystroke = Summarise(keystrokes);
                    Print(
                        "%8d %6.2f %-17s %-16s %6d | %7.2f %7.2f | %7.2f %7.2f | %7.2f %6.2f %6.2f | %7.2f | %6.3f%s\n",
                        catalog.entries, catalog.text.size() / 1048576.0, keyword.label, engines[e].label, shown,
                        keystroke.best, keystroke.median, engineAlone[e].best, keystroke.best - engineAlone[e].best,
                        extract.best, search.best, fill.best, Summarise(repaints).median, floor.best,
                        allRight && (catalog.entries == 0 || (occurrences > 0) == keyword.everyEntry)
                            ? ""
                            : "  (wrong row count)");
                }
            }
        }
        jv::pattern::SetRegexComponentProgId(L"VBScript.RegExp");
    }

    // The component's "Execute" alone, as each search calls it: on a fresh component with the
    // search's pattern and options, over the catalog converted beforehand.
    Figures ComponentExecute(const std::string& text)
    {
        namespace automation = jv::automation;
        const automation::Variant subject = automation::Variant::Text(text);
        std::vector<double> samples;
        for (int r = 0; r < rounds_; ++r) {
            const jv::ComPtr<IDispatch> regex = automation::CreateObject(L"VBScript.RegExp");
            if (!regex)
                return {-1, -1};
            automation::Member ignoreCase{L"IgnoreCase"}, multiline{L"Multiline"}, global{L"Global"},
                pattern{L"Pattern"}, execute{L"Execute"};
            automation::PutProperty(regex.Get(), ignoreCase, automation::Variant::Bool(true));
            automation::PutProperty(regex.Get(), multiline, automation::Variant::Bool(true));
            automation::PutProperty(regex.Get(), global, automation::Variant::Bool(true));
            automation::PutProperty(regex.Get(), pattern, automation::Variant::Text(">(.*?)<"));
            automation::Variant matches;
            const auto start = Clock::now();
            automation::CallMethod(regex.Get(), execute, &matches, {&subject});
            samples.push_back(Since(start));
        }
        return Summarise(samples);
    }

    // The built-in engine's compile and run alone, as RegexObject makes them.
    Figures BuiltInRun(const std::wstring& wide)
    {
        const std::u16string_view units(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
        return Time(rounds_, [&] {
            const auto pattern = jv::regex::Pattern::Compile(u">(.*?)<", {true, true, true});
            if (pattern)
                pattern->Execute(units);
        });
    }

    // The list emptied and refilled with the rows of these entry pieces, as the search does, after
    // it held the same rows.
    Figures Refill(const std::vector<std::string_view>& pieces)
    {
        const auto fill = [&] {
            ui::ReportRows list(list_);
            list.Clear();
            int number = 0;
            for (const std::string_view piece : pieces)
                app::AppendTutorialRow(list, ++number, piece);
        };
        fill();
        return Time(rounds_, fill);
    }

    static std::size_t Occurrences(std::string_view text, std::string_view needle)
    {
        std::size_t found = 0;
        const char* at = text.data();
        const char* end = text.data() + text.size();
        while (std::size_t(end - at) >= needle.size()) {
            at = static_cast<const char*>(std::memchr(at, needle[0], std::size_t(end - at)));
            if (!at || std::size_t(end - at) < needle.size())
                break;
            if (std::memcmp(at, needle.data(), needle.size()) == 0)
                ++found;
            ++at;
        }
        return found;
    }

private:
    int rounds_;
    TestHttpServer server_;
    ui::Form* main_ = nullptr;
    HWND tree_ = nullptr;
    HWND list_ = nullptr;
    HWND box_ = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const auto wanted = [&](const char* table) {
        if (argc <= 2)
            return true;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], table) == 0)
                return true;
        }
        return false;
    };
    Harness harness(rounds);
    if (!harness.Ready()) {
        Print("MainWindow could not be loaded\n");
        return 1;
    }
    Print("Catalog road timing, %d rounds each, times in ms; generated catalogs of %d entries per\n"
          "category with their sections on one line.\n",
          rounds, kPerCategory);
    const std::vector<Catalog> catalogs = {Make(10, kPerCategory), Make(100, kPerCategory), Make(500, kPerCategory)};
    if (wanted("tree"))
        harness.TreeTable(catalogs);
    if (wanted("fill"))
        harness.FillTable({Make(10, 1000), Make(50, 1000)}, 1000);
    // The empty catalog first: what a keystroke costs with nothing to search.
    if (wanted("search"))
        harness.SearchTable({Make(0, kPerCategory), catalogs[0], catalogs[1], catalogs[2]});
    return 0;
}
