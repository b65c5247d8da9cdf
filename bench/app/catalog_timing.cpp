// Catalog road timing through the real MainWindow in this process, against a loopback HTTP server:
// the press of `PS教程` until the tree is built (the first press, a changed catalog, an unchanged one
// answered 304 and the same body again), beside its yardsticks (the download alone plus a bare tree
// view given the same nodes; the 304's request alone); a category fill of 1,000 rows; and one keystroke's search
// until the list is repainted, with the system's VBScript.RegExp and with the built-in engine that
// stands in where it is missing, beside its yardsticks: a plain scan of the catalog for the keyword
// (the floor) and a bare owner-data report list of the same columns set to the same row count and
// repainted (the list yardstick). Prints tables in UTF-8 (best and median of several rounds,
// milliseconds); asserts nothing.
//   usage: bench.app.catalog_timing.exe [ROUNDS] [tree] [fill] [search]   (all tables by default)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <array>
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
#include "app/kept_catalog.h"
#include "app/keyword_search.h"
#include "app/main_window.h"
#include "app/tutorial_list.h"
#include "app/web_server.h"
#include "automation/dispatch.h"
#include "bench/catalog_generator.h"
#include "catalog/catalog_reader.h"
#include "catalog/search_index.h"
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

// Entries per category in the generated catalogs for the tree and search tables. The fill table
// uses 1,000 instead.
constexpr int kPerCategory = 100;

// Milliseconds. -1 in both fields marks a measurement that failed or had no samples, and it prints
// as such.
struct Figures {
    double best = 0;
    double median = 0;
};

// Sorts its own copy. Best is the smallest sample. The median is the middle sample, or for an even
// count the mean of the two middle ones: {2, 4, 6, 9} gives best 2, median 5.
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
    char buffer[4096];
    // vsnprintf returns the length it would have written. Anything longer than the buffer is cut
    // to 4,095 bytes rather than dropped, for example a 5,000-byte table line.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length <= 0)
        return;
    // Widened through code page 936, then converted to UTF-8 in two passes: one to get the size,
    // one to fill.
    const std::wstring wide = jv::Widen(std::string_view(buffer, std::min<std::size_t>(length, sizeof buffer - 1)));
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), size, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

// Each round is timed on its own, around `work` only, so setup done before the call is not
// counted.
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

// entries = categories × perCategory: Make(100, 100) gives 10,000 entries. The generator's
// sections are joined onto one line.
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

// A popup at the model control's place on the screen holding a bare control of the system's kind,
// shown only while it is timed (it covers the model meanwhile).
class BarePopup {
public:
    // The window class is registered once per process. If registration fails, popup_ and control_
    // stay null.
    BarePopup(HWND model, const wchar_t* className, DWORD style)
    {
        static const bool registered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = &Procedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
            windowClass.lpszClassName = L"JorvaneBenchBare";
            return RegisterClassExW(&windowClass) != 0;
        }();
        RECT r{};
        GetWindowRect(model, &r);
        if (!registered)
            return;
        popup_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"JorvaneBenchBare", L"", WS_POPUP, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // Set before the control is created, so the control's creation notifications already reach
        // Notify. Until then, messages go straight to DefWindowProcW.
        SetWindowLongPtrW(popup_, GWLP_USERDATA, LONG_PTR(this));
        control_ = CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, r.right - r.left,
                                   r.bottom - r.top, popup_, nullptr, GetModuleHandleW(nullptr), nullptr);
        // The model's font is copied so the bare control measures and draws text as the program's
        // does.
        SendMessageW(control_, WM_SETFONT, SendMessageW(model, WM_GETFONT, 0, 0), FALSE);
    }
    virtual ~BarePopup()
    {
        if (popup_)
            DestroyWindow(popup_);
    }
    BarePopup(const BarePopup&) = delete;
    BarePopup& operator=(const BarePopup&) = delete;

    void Show(bool shown)
    {
        // Shown without activation, so the main window keeps focus. UpdateWindow paints it at
        // once, so the first timed round does not pay for the first paint.
        ShowWindow(popup_, shown ? SW_SHOWNOACTIVATE : SW_HIDE);
        if (shown)
            UpdateWindow(popup_);
    }

protected:
    // Returns true when the notification was handled, which keeps it from DefWindowProcW.
    virtual bool Notify(NMHDR&) { return false; }

    HWND popup_ = nullptr;
    HWND control_ = nullptr;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<BarePopup*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // During the BarePopup constructor, virtual dispatch reaches this base version, which
        // declines everything.
        if (message == WM_NOTIFY && self && self->Notify(*reinterpret_cast<NMHDR*>(lParam)))
            return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

// The list yardstick: a bare owner-data report list with the program's columns, font, styles and
// colours, whose cells are texts ready in UTF-16.
class BareList : public BarePopup {
public:
    // Only the listed style bits are taken from the model. LVS_OWNERDATA is added, so the list
    // stores no items and asks for each cell it draws through LVN_GETDISPINFOW.
    explicit BareList(HWND model)
        : BarePopup(model, WC_LISTVIEWW,
                    (GetWindowLongW(model, GWL_STYLE) &
                     (LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_BORDER)) |
                        LVS_OWNERDATA)
    {
        // Passing the same value as mask and styles makes the extended styles equal to the
        // model's.
        const LRESULT extended = SendMessageW(model, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
        SendMessageW(control_, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
        SendMessageW(control_, LVM_SETBKCOLOR, 0, SendMessageW(model, LVM_GETBKCOLOR, 0, 0));
        SendMessageW(control_, LVM_SETTEXTCOLOR, 0, SendMessageW(model, LVM_GETTEXTCOLOR, 0, 0));
        SendMessageW(control_, LVM_SETTEXTBKCOLOR, 0, SendMessageW(model, LVM_GETTEXTBKCOLOR, 0, 0));
        // LVM_GETCOLUMNW fails past the model's last column, which ends the loop. Titles keep at
        // most 63 characters.
        for (int column = 0;; ++column) {
            wchar_t title[64] = {};
            LVCOLUMNW info{
                .mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM, .pszText = title, .cchTextMax = 64};
            if (!SendMessageW(model, LVM_GETCOLUMNW, column, LPARAM(&info)))
                break;
            info.iSubItem = column;
            SendMessageW(control_, LVM_INSERTCOLUMNW, column, LPARAM(&info));
        }
    }

    // The cells of these pieces' rows (the first ones; rows below repeat them).
    void SetCells(const std::vector<std::string_view>& pieces)
    {
        cells_.clear();
        // At most 100 rows are kept, numbered from 1. The four cells fill the four columns in the
        // same order as the program's list.
        for (std::size_t i = 0; i < pieces.size() && i < 100; ++i) {
            const TutorialCells cells = ReadTutorialCells(pieces[i]);
            cells_.push_back(
                {std::to_wstring(i + 1), jv::Widen(cells.name), jv::Widen(cells.source), jv::Widen(cells.code)});
        }
    }

    // From `from` rows, shown, to `to` rows and repainted.
    Figures Refill(int rounds, std::size_t from, std::size_t to)
    {
        // Each round first sets and paints the `from` count outside the timing. Only the change to
        // `to`, and the repaint it causes, is timed.
        Show(true);
        std::vector<double> samples;
        for (int r = 0; r < rounds; ++r) {
            SendMessageW(control_, LVM_SETITEMCOUNT, from, 0);
            UpdateWindow(control_);
            const auto start = Clock::now();
            // LVSICF_NOSCROLL keeps the scroll position, as a refill in the program would.
            SendMessageW(control_, LVM_SETITEMCOUNT, to, LVSICF_NOSCROLL);
            UpdateWindow(control_);
            samples.push_back(Since(start));
        }
        Show(false);
        return Summarise(samples);
    }

private:
    bool Notify(NMHDR& header) override
    {
        // Only its own control's display requests are answered. Anything else falls through to
        // DefWindowProcW.
        if (header.hwndFrom != control_ || header.code != LVN_GETDISPINFOW)
            return false;
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            // The cell is blank unless a text is found. That covers an empty cells_ and subitems
            // past the fourth column.
            item.pszText[0] = L'\0';
            if (!cells_.empty() && item.iSubItem >= 0 && item.iSubItem < 4)
                item.pszText = cells_[std::size_t(item.iItem) % cells_.size()][std::size_t(item.iSubItem)].data();
        }
        return true;
    }

    // One row's four texts, kept in UTF-16 so answering a request costs no conversion.
    std::vector<std::array<std::wstring, 4>> cells_;
};

// One node as it appears in a pre-order walk: depth 0 for top-level nodes, its text, its image
// index and whether it is expanded.
struct TreeLevel {
    int depth;
    std::wstring text;
    int image;
    bool expanded;
};

// The program's tree, node by node in order.
std::vector<TreeLevel> TreeLevels(HWND tree)
{
    std::vector<TreeLevel> levels;
    // Each node's children are walked right after the node itself, before its next sibling. This
    // gives the order in which BareTree::Build re-inserts them. Texts keep up to 259 characters.
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
        for (; item; item = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)))) {
            wchar_t text[260] = {};
            TVITEMW info{.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_STATE,
                         .hItem = item,
                         .stateMask = TVIS_EXPANDED,
                         .pszText = text,
                         .cchTextMax = 260};
            SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(&info));
            levels.push_back({depth, text, info.iImage, (info.state & TVIS_EXPANDED) != 0});
            walk(HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(item))), depth + 1);
        }
    };
    walk(HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0);
    return levels;
}

// The tree yardstick: a bare tree view with the program's styles, font and images, emptied and
// given the same nodes with its drawing off (the usual way to fill a tree), then painted.
class BareTree : public BarePopup {
public:
    // The low word of the style holds the tree-view's own styles. The high word (window styles) is
    // dropped, and BarePopup adds WS_CHILD and WS_VISIBLE itself.
    explicit BareTree(HWND model) : BarePopup(model, WC_TREEVIEWW, GetWindowLongW(model, GWL_STYLE) & 0xFFFF)
    {
        // Uses the same image list handle, so the image indices in TreeLevel show the same
        // pictures.
        SendMessageW(control_, TVM_SETIMAGELIST, TVSIL_NORMAL, SendMessageW(model, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
    }
    Figures Build(int rounds, const std::vector<TreeLevel>& levels)
    {
        Show(true);
        const Figures figures = Time(rounds, [&] {
            // Drawing is off while the tree is emptied and filled. The timed work then ends with
            // one full repaint.
            SendMessageW(control_, WM_SETREDRAW, FALSE, 0);
            SendMessageW(control_, TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
            std::vector<HTREEITEM> parents;
            for (const TreeLevel& level : levels) {
                // Trimming the stack to the level's depth leaves only that node's ancestors. Depth
                // 0 gets TVI_ROOT, depth 1 gets the last depth-0 node, and a step back to depth 0
                // drops the deeper entries.
                parents.resize(std::size_t(level.depth));
                TVINSERTSTRUCTW insert{};
                insert.hParent = parents.empty() ? TVI_ROOT : parents.back();
                insert.hInsertAfter = TVI_LAST;
                insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
                insert.item.pszText = const_cast<wchar_t*>(level.text.c_str());
                insert.item.iImage = insert.item.iSelectedImage = level.image;
                insert.item.state = level.expanded ? TVIS_EXPANDED : 0;
                insert.item.stateMask = TVIS_EXPANDED;
                parents.push_back(HTREEITEM(SendMessageW(control_, TVM_INSERTITEMW, 0, LPARAM(&insert))));
            }
            SendMessageW(control_, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(control_, nullptr, TRUE);
            UpdateWindow(control_);
        });
        Show(false);
        return figures;
    }
};

// Drives the real MainWindow against a loopback server. It owns the server, the window and the
// three controls it measures. The constructor must point the program at the server and at a
// temporary kept-catalog folder before the window loads.
class Harness {
public:
    explicit Harness(int rounds) : rounds_(rounds)
    {
        // The program's UI thread keeps COM initialised from start-up on (the player's module does
        // it when it is mapped), so each search's own COM use only counts one more.
        CoInitialize(nullptr);
        ui::Initialize();
        // Set before LoadMainWindow, so every request the window makes goes to the test server.
        app::webServerHost = server_.Host();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The kept copy goes in its own temporary folder. The destructor removes the file and then
        // the folder.
        app::keptCatalogFolder = std::wstring(temp) + L"jorvane-catalog-timing\\";
        main_ = app::LoadMainWindow();
        if (!main_)
            return;
        tree_ = main_->Find(app::main_controls::kCategoryTree);
        list_ = main_->Find(app::main_controls::kTutorialList);
        box_ = main_->Find(app::main_controls::kSearchBox);
    }
    ~Harness()
    {
        DeleteFileW((app::keptCatalogFolder + L"catalog.kept").c_str());
        RemoveDirectoryW(app::keptCatalogFolder.c_str());
        // Teardown runs in reverse order of setup: forms, then the UI runtime, then COM.
        testsupport::DestroyOpenForms(0);
        ui::Shutdown();
        CoUninitialize();
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    bool Ready() const { return main_ && tree_ && list_ && box_; }

    // One press of the tutorials button until its load has ended (the server has answered and the
    // line at the foot of the tree no longer says a catalog loads) with `expected` in view and the
    // tree holding `nodes` nodes; -1 when it never does. Replacing CatalogText and rebuilding the tree
    // are one unit on this thread, so the load's end means the tree is complete.
    double Press(const std::string& expected, int nodes)
    {
        // The button is found by its caption.
        HWND button = main_->Find("PS教程");
        HWND strip = main_->Find(app::main_controls::kCatalogStatusStrip);
        // The wait needs a new answer from the server, so a status strip that is not showing yet
        // cannot end it before the load begins.
        const int answered = server_.AnswersSent(app::kCatalogPath);
        const auto start = Clock::now();
        // Posted rather than sent, so the click goes through the message loop as a real one would.
        // PumpUntil dispatches it.
        PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        // Gives up after 120 seconds and returns -1.
        if (!PumpUntil([&] { return server_.AnswersSent(app::kCatalogPath) > answered && !IsWindowVisible(strip); },
                       120000))
            return -1;
        const double elapsed = Since(start);
        // A press also counts as -1 when the text or the node count came out wrong, so a wrong
        // result never reaches the figures.
        return app::CatalogText == expected && TreeCount(tree_) == nodes ? elapsed : -1;
    }

    void Serve(const std::string& text, const std::string& etag = {})
    {
        // Replaces what the server answers for the catalog path with this body and ETag.
        server_.Set(std::string(app::kCatalogPath), {.body = text, .etag = etag});
    }

    // Empties the view and forgets the kept copy, as on a first start.
    void Forget()
    {
        app::CatalogText.clear();
        SendMessageW(tree_, TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
        DeleteFileW((app::keptCatalogFolder + L"catalog.kept").c_str());
    }

    // Prints one row per catalog. Each round makes the four kinds of press in turn, then times the
    // yardsticks and the parts once per catalog.
    void TreeTable(const std::vector<Catalog>& catalogs)
    {
        Print("\nPress of PS教程 until the tree is built (download on the worker, the copy kept, text\n"
              "replaced and tree rebuilt on the UI thread): first = into an empty view with nothing kept;\n"
              "changed = over the catalog in view, another catalog of the same nodes coming whole;\n"
              "unchanged = the same catalog again, answered 304 for the kept copy; same body = the same\n"
              "bytes again under a new ETag (200). For comparison the download alone, the 304's request\n"
              "alone and the rebuild alone (with the tree's repaint).\n");
        Print("Yardstick: the download alone plus a bare tree view given the same nodes (texts, levels,\n"
              "images, expanded groups) and painted; ratio = press->tree / yardstick, best against\n"
              "best. An unchanged press is set against its request alone: + = what the press adds.\n");
        Print("%8s %6s %6s | %15s | %15s | %15s | %15s | %15s | %15s | %15s | %15s | %6s %6s | %5s %5s %5s\n",
              "entries", "MB", "nodes", "first", "changed", "unchanged 304", "same body", "download", "304 request",
              "rebuild alone", "bare tree", "ratio", "", "+304", "+same", "");
        Print("%8s %6s %6s | %7s %7s | %7s %7s | %7s %7s | %7s %7s | %7s %7s | %7s %7s | %7s %7s | %7s %7s | %6s "
              "%6s | %5s %5s\n",
              "", "", "", "best", "median", "best", "median", "best", "median", "best", "median", "best", "median",
              "best", "median", "best", "median", "best", "median", "first", "chang.", "ms", "ms");
        for (const Catalog& catalog : catalogs) {
            // The changed catalog: the same nodes, a few bytes more at its end.
            const std::string changed = catalog.text + "<!-- 2 -->";
            // The tree is built once to learn the node count that each press is checked against.
            app::CatalogText = catalog.text;
            app::RebuildCategoryTree(*main_);
            const int nodes = TreeCount(tree_);
            std::vector<double> first, change, unchanged, same;
            int version = 0;
            // The ETag rises by 3 each round, so round 1 serves "v1", "v2" and "v3". The unchanged
            // press reuses the server's current ETag, which matches the kept copy.
            for (int r = 0; r < rounds_; ++r) {
                Forget();
                Serve(catalog.text, "\"v" + std::to_string(++version) + "\"");
                first.push_back(Press(catalog.text, nodes));
                Serve(changed, "\"v" + std::to_string(++version) + "\"");
                change.push_back(Press(changed, nodes));
                unchanged.push_back(Press(changed, nodes));
                Serve(changed, "\"v" + std::to_string(++version) + "\"");
                same.push_back(Press(changed, nodes));
            }
            // A single failed press marks the whole column -1 instead of being left out of the
            // figures.
            const auto summary = [](const std::vector<double>& presses) {
                return std::find(presses.begin(), presses.end(), -1.0) == presses.end() ? Summarise(presses)
                                                                                        : Figures{-1, -1};
            };
            const Figures firstPress = summary(first), changedPress = summary(change),
                          unchangedPress = summary(unchanged), samePress = summary(same);
            std::size_t received = 0;
            const std::string url = app::WebServerUrl(app::kCatalogPath);
            // The last body served is `changed`, so `received` is checked against its size to flag
            // a short download.
            const Figures download = Time(rounds_, [&] { received = HttpFetch(url).body.size(); });
            const Figures request = Time(rounds_, [&] {
                // Sends the last ETag served, which the server answers with 304. This times the
                // request alone.
                HttpFetch(url, {"\"v" + std::to_string(version) + "\"", {}});
            });
            const Figures rebuild = Time(rounds_, [&] {
                app::RebuildCategoryTree(*main_);
                UpdateWindow(tree_);
            });
            // The bare tree is given the nodes read back from the program's freshly built tree.
            const Figures bare = BareTree(tree_).Build(rounds_, TreeLevels(tree_));
            // Example: a first press with best 30 ms, against a best download of 10 ms plus a best
            // bare tree of 15 ms, gives a ratio of 1.2.
            const double yardstick = download.best + bare.best;
            Print("%8d %6.2f %6d | %7.2f %7.2f | %7.2f %7.2f | %7.2f %7.2f | %7.2f %7.2f | %7.2f %7.2f | %7.2f %7.2f "
                  "| %7.2f %7.2f | %7.2f %7.2f | %6.2f %6.2f | %5.1f %5.1f%s\n",
                  catalog.entries, catalog.text.size() / 1048576.0, nodes, firstPress.best, firstPress.median,
                  changedPress.best, changedPress.median, unchangedPress.best, unchangedPress.median, samePress.best,
                  samePress.median, download.best, download.median, request.best, request.median, rebuild.best,
                  rebuild.median, bare.best, bare.median, yardstick > 0 ? firstPress.best / yardstick : -1.0,
                  yardstick > 0 ? changedPress.best / yardstick : -1.0, unchangedPress.best - request.best,
                  samePress.best - download.best, received == changed.size() ? "" : "  (download incomplete)");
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
            // Requires the last category and its previous sibling. Catalogs with fewer than two
            // such nodes print a note instead of a row.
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
                // Even rounds select the last category and odd rounds the one before it, so every
                // selection really changes the node and refills the list.
                HTREEITEM node = r % 2 ? other : last;
                const auto start = Clock::now();
                // The selection is sent, so the program's fill runs inside this call and the
                // sample covers it.
                SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, LPARAM(node));
                samples.push_back(Since(start));
                rows = ui::RowCount(list_);
                // A single fill with the wrong row count flags the whole row.
                allFull = allFull && rows == perCategory;
            }
            const Figures fill = Summarise(samples);
            Print("%8d %7.2f %6d | %7.2f %8.2f%s\n", catalog.entries, catalog.text.size() / 1048576.0, rows, fill.best,
                  fill.median, allFull ? "" : "  (a fill had the wrong row count)");
        }
    }

    // One keystroke's search on each engine until the list is repainted, beside the parts and the
    // yardsticks. The keyword alternates with another each round, so every timed keystroke changes
    // the box and its rows (all of them, from none to every entry or back).
    void SearchTable(const std::vector<Catalog>& catalogs)
    {
        // A keyword to type, the text typed before it in each round, and whether every entry or
        // none should match it.
        struct Keyword {
            const char* label;
            std::wstring typed;
            bool everyEntry;     // every entry piece holds it; otherwise none does
            std::wstring other;  // the text typed before it each round
        };
        const std::wstring every = L"\u8BFE", none = L"\u65E0\u6B64\u6559\u7A0B";
        // The third as typing meets it: every entry listed after every entry (the empty box, then "课").
        const Keyword keywords[] = {{"课 (every entry)", every, true, none},
                                    {"无此教程 (none)", none, false, every},
                                    {"课 after empty", every, true, L""}};
        struct Engine {
            const char* label;
            const wchar_t* progId;
        };
        // The second ProgID names no component, so the program's pattern code uses its built-in
        // engine in its place.
        const Engine engines[] = {{"VBScript.RegExp", L"VBScript.RegExp"}, {"built-in", L"Jorvane.NoSuchRegExp"}};

        Print("\nOne keystroke's search: SetWindowText on the search box until the list is refilled (the\n"
              "handler runs inside the call) = key; the same and the list's repaint after it = painted.\n"
              "The first keystroke after a catalog arrived (its text replaced, the index started as the\n"
              "loader starts it, the tree rebuilt and drawn), repaint included: first = after a second of\n"
              "the message loop (the user reaching the box), at once = straight after the tree, waiting\n"
              "for what is left of the index; first/painted = first / painted median. On the system's\n"
              "VBScript.RegExp and on the built-in engine that stands in where it is missing. Parts, each\n"
              "alone: engine = the component's Execute, or the built-in engine's compile and run, over\n"
              "the catalog already in UTF-16; extract = BatchTextBetween; index = its pieces cut (both\n"
              "once per catalog, off the keystroke); find = the pieces that hold the keyword. Yardsticks:\n"
              "floor = one memchr pass over the catalog for the keyword; list = a bare owner-data report\n"
              "list of the same columns, set to the same row count (from the other keyword's) and\n"
              "repainted. ratio = painted / (floor + list), best against best. The empty catalog shows\n"
              "what a keystroke costs with nothing to search: the edit box's own handling of the new text,\n"
              "reading it back and the list's update.\n");
        main_->SelectPage(app::main_controls::kPages, 2);  // the list's page, so refills are drawn
        // Built once the list's page is showing, so the popup lies over the list. It is reused for
        // every row.
        BareList bare(list_);
        Print("%8s %6s %-17s %-16s %6s | %7s %7s | %7s %7s | %7s %7s %5s | %7s %7s %6s %6s | %6s %7s | %5s\n",
              "entries", "MB", "keyword", "engine", "rows", "key", "median", "painted", "median", "first", "at once",
              "/pnt", "engine", "extract", "index", "find", "floor", "list", "ratio");
        for (const Catalog& catalog : catalogs) {
            app::CatalogText = catalog.text;
            const std::wstring wide = jv::Widen(catalog.text);
            // The engine-alone figures are taken once per catalog and indexed in the same order as
            // `engines`.
            const Figures engineAlone[] = {ComponentExecute(catalog.text), BuiltInRun(wide)};
            for (const Keyword& keyword : keywords) {
                // In code page 936, the same bytes the index and the catalog hold.
                const std::string needle = jv::Narrow(keyword.typed);
                std::size_t occurrences = 0;
                // Summed over every round. Only whether it is above zero is checked, against
                // everyEntry.
                const Figures floor = Time(rounds_, [&] { occurrences += Occurrences(app::CatalogText, needle); });
                for (std::size_t e = 0; e < std::size(engines); ++e) {
                    // Selects the component the program's pattern code will create for the rest of
                    // this engine's rows. It is restored to VBScript.RegExp at the end.
                    jv::pattern::SetRegexComponentProgId(engines[e].progId);
                    TextArray sections;
                    const Figures extract =
                        Time(rounds_, [&] { BatchTextBetween(app::CatalogText, ">", "<", sections); });
                    const Figures cut = Time(rounds_, [&] { SearchIndex index(sections); });
                    // The timed cuts above are thrown away. This index, built from the extracted
                    // sections, serves the find timing and the row check.
                    const SearchIndex index(std::move(sections));
                    std::vector<std::string_view> pieces;
                    const Figures search = Time(rounds_, [&] { pieces = index.Find(needle); });

                    const wchar_t* other = keyword.other.c_str();
                    // The first keystroke after a catalog arrived: the same text with spaces after
                    // its last line (so the same rows), other than the text searched before, put in
                    // place as the loader puts it, then the keystroke after a pause or at once.
                    std::vector<double> firsts, atOnce;
                    for (int r = 0; r < 2 * rounds_; ++r) {
                        SetWindowTextW(box_, other);
                        UpdateWindow(list_);
                        // Adds 1, 2, 3, 4, 1, … spaces as r goes 0, 1, 2, 3, 4, …. Each round
                        // therefore brings a text that differs from the one before, while the rows
                        // stay the same.
                        app::CatalogText =
                            catalog.text + std::string(std::size_t(r % 2 + 1) + std::size_t(r / 2 % 2) * 2, ' ');
                        app::PrepareKeywordSearch();
                        app::RebuildCategoryTree(*main_);
                        UpdateWindow(tree_);
                        // Even rounds give the message loop a second before typing, so what is
                        // left of the index can finish. Odd rounds type at once.
                        if (r % 2 == 0)
                            PumpUntil([] { return false; }, 1000);
                        const auto start = Clock::now();
                        SetWindowTextW(box_, keyword.typed.c_str());
                        UpdateWindow(list_);
                        (r % 2 ? atOnce : firsts).push_back(Since(start));
                    }
                    // Restores the plain catalog text for the keystroke rounds that follow.
                    app::CatalogText = catalog.text;

                    std::vector<double> keystrokes, painted;
                    int shown = -1;
                    bool allRight = true;
                    // Two rounds per sample pair: even rounds record the keystroke alone and odd
                    // ones the keystroke plus repaint. Each column gets `rounds_` samples.
                    for (int r = 0; r < 2 * rounds_; ++r) {
                        SetWindowTextW(box_, other);
                        UpdateWindow(list_);
                        const auto start = Clock::now();
                        SetWindowTextW(box_, keyword.typed.c_str());
                        const double key = Since(start);
                        UpdateWindow(list_);
                        (r % 2 ? painted.push_back(Since(start)) : keystrokes.push_back(key));
                        shown = ui::RowCount(list_);
                        // The rows shown must equal every entry or none, and also the number of
                        // pieces the index found.
                        allRight = allRight && shown == (keyword.everyEntry ? catalog.entries : 0) &&
                                   shown == static_cast<int>(pieces.size());
                    }
                    const Figures keystroke = Summarise(keystrokes);
                    const Figures repainted = Summarise(painted);
                    // With no pieces found, the cells kept from an earlier row are left as they
                    // are.
                    if (!pieces.empty())
                        bare.SetCells(pieces);
                    const Figures list =
                        bare.Refill(rounds_, keyword.other == every || keyword.other.empty() ? catalog.entries : 0,
                                    std::size_t(shown));
                    const double yardstick = floor.best + list.best;
                    const Figures first = Summarise(firsts);
                    Print(
                        "%8d %6.2f %-17s %-16s %6d | %7.2f %7.2f | %7.2f %7.2f | %7.2f %7.2f %5.2f | %7.2f %7.2f %6.2f "
                        "%6.2f | %6.3f %7.2f | %5.2f%s\n",
                        catalog.entries, catalog.text.size() / 1048576.0, keyword.label, engines[e].label, shown,
                        keystroke.best, keystroke.median, repainted.best, repainted.median, first.median,
                        Summarise(atOnce).median, repainted.median > 0 ? first.median / repainted.median : -1.0,
                        engineAlone[e].best, extract.best, cut.best, search.best, floor.best, list.best,
                        yardstick > 0 ? repainted.best / yardstick : -1.0,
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
        // Converted once outside the timing, so each sample covers Execute alone.
        const automation::Variant subject = automation::Variant::Text(text);
        std::vector<double> samples;
        for (int r = 0; r < rounds_; ++r) {
            // A fresh component each round, as each search makes one. Only the Execute call is
            // timed, not the creation or the property puts.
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
        // Reinterprets the wide text as UTF-16 units, which wchar_t holds on Windows.
        const std::u16string_view units(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
        return Time(rounds_, [&] {
            // Uses the same pattern as the component. Compiling is inside the timing, as each run
            // pays for it.
            const auto pattern = jv::regex::Pattern::Compile(u">(.*?)<", {true, true, true});
            if (pattern)
                pattern->Execute(units);
        });
    }

    // Counts overlapping matches: memchr jumps to the next candidate first byte, memcmp checks the
    // whole needle, then the scan moves on by one byte. "aaa" holds "aa" twice. The scan stops
    // once fewer bytes remain than the needle's length.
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
    // Defaults to 7 rounds. A value that does not parse gives 0 and is raised to 1.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // With no table names given, every table runs. Otherwise only the tables named from the second
    // argument on run.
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
    // Exits with 1 before any timing when the window or any of its three controls is missing.
    if (!harness.Ready()) {
        Print("MainWindow could not be loaded\n");
        return 1;
    }
    Print("Catalog road timing, %d rounds each, times in ms; generated catalogs of %d entries per\n"
          "category with their sections on one line.\n",
          rounds, kPerCategory);
    // 1,000, 10,000 and 50,000 entries, shared by the tree table and the search table.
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
