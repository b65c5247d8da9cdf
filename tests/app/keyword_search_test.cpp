// The keyword search as it runs now (sections taken out once per catalog text, on a thread of its
// own when a catalog arrives, rows made when the list draws them, keystrokes queued behind others
// coalesced) against the straightforward search (every section taken out again, split and tested
// piece by piece, every matching piece's row built), with both engines; and the tutorial list
// repainting only what a refill changed.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/catalog_load.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/keyword_search.h"
#include "app/site.h"
#include "app/web_server.h"
#include "catalog/catalog_reader.h"
#include "catalog/search_index.h"
#include "pattern/batch_text_between.h"
#include "pattern/regex_object.h"
#include "tests/app/app_test_support.h"
#include "tests/fakes/http_server.h"
#include "tests/support/forms_test.h"
#include "tests/support/message_pump.h"
#include "text/code_page.h"
#include "text/text.h"
#include "ui/report_rows.h"
#include "win/replace.h"

namespace {

using testsupport::Pump;
using testsupport::PumpUntil;
using Rows = std::vector<std::vector<std::string>>;

// The search as it was first written: every section taken out of the catalog by the engine and
// split at "(", every piece after the first that holds the keyword made into its row, numbered
// from 1.
Rows StraightforwardSearch(const std::string& catalog, const std::string& keyword)
{
    TextArray sections;
    BatchTextBetween(catalog, ">", "<", sections);
    Rows rows;
    for (const std::string& section : sections) {
        const TextArray pieces = SplitText(section, "(");
        for (std::size_t k = 1; k < pieces.size(); ++k) {
            if (FindText(pieces[k], keyword) == -1)
                continue;
            const TutorialCells cells = ReadTutorialCells(pieces[k]);
            rows.push_back({IntToText(int(rows.size()) + 1), std::string(cells.name), std::string(cells.source),
                            std::string(cells.code)});
        }
    }
    return rows;
}

// Index threads held until a keystroke waits for them; the deadline only a fault reaches.
HANDLE LetGo()
{
    static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}
int waits = 0;
void HoldMaking()
{
    WaitForSingleObject(LetGo(), 60000);
}
void LetMakingGo()
{
    ++waits;
    SetEvent(LetGo());
}

// Catalogs of random entries built from fragments that test the search's edges: double-byte
// characters, one whose trail byte reads as an ASCII letter ("\xB0\x41", "\x81\x61"), full-width
// letters, both cases, every character a pattern gives a meaning to, the format's own markers and
// line breaks, so sections also end inside entries and entries span section boundaries.
std::string RandomCatalog(unsigned seed)
{
    static const char* const kFragments[] = {
        "课", "程", "图层", "Ａ", "ａ", "A", "a",  "b", "\xB0\x41", "\x81\x61", "\\",   ".", "[", "]", "^", "$", "|",
        "*",  "+",  "?",    "{",  "}",  "&", ")_", "(", ">",        "<",        "\r\n", " ", "1", "_", "=", "#"};
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::string text = "[*组*|甲|乙|*]\r\n";
    for (int line = 0; line < 6; ++line) {
        for (int section = pick(3) + 1; section > 0; --section) {
            text += "<";
            text += pick(2) ? "甲" : "乙";
            text += ">";
            for (int entry = pick(5); entry > 0; --entry) {
                text += "(" + std::to_string(100 + pick(900)) + ")_";
                for (int k = pick(4); k > 0; --k)
                    text += kFragments[pick(int(std::size(kFragments)))];
                text += pick(2) ? "$" : "&";
            }
            if (pick(4))
                text += "<";
        }
        text += "\r\n";
    }
    return text + "_101_a\\";
}

const char kBoundaryCatalog[] = "[*组*|甲|乙|*]\r\n"
                                "<甲>(1)_前半<乙>后半$(2)_Ａ图层&<\r\n"  // entry 1 runs into the next section
                                "<甲>(3)_a.b[c]\\d$(4)_^x|y*z+?{1}$(5)_A课&((6)_\xB0\x41&<\r\n";

const char* const kKeywords[] = {"",     "A",    "a",  "Ａ", "ａ", "\\",   ".", "(",  "[",
                                 "^",    "$",    "|",  "*",  "+",  "?",    "{", "课", "\xB0\x41",
                                 "前半", "后半", ")_", "&",  "1",  "无此", "b", "_",  "a.b"};

class KeywordSearchTest : public testsupport::FormsTest {
protected:
    void SetUp() override
    {
        app::webServerHost = server.Host();
        app::CatalogText.clear();
        main = app::LoadMainWindow();
        ASSERT_NE(main, nullptr);
        list = main->Find(app::main_controls::kTutorialList);
        box = main->Find(app::main_controls::kSearchBox);
        main->SelectPage(app::main_controls::kPages, 2);
        Pump(5);
    }
    void TearDown() override
    {
        jv::pattern::SetRegexComponentProgId(L"VBScript.RegExp");
        app::StopCatalogLoads();
        FormsTest::TearDown();
        app::webServerHost = app::kWebServer;
    }

    // Sets the box's text; the search runs inside the call. The keyword is what the box holds.
    std::string Type(const std::string& keyword)
    {
        SetWindowTextW(box, jv::Widen(keyword).c_str());
        return apptest::WindowText(box);
    }
    Rows ListRows() const
    {
        Rows rows;
        const int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        EXPECT_EQ(count, ui::RowCount(list));
        for (int r = 0; r < count; ++r) {
            rows.push_back({ui::CellText(list, r, 0), ui::CellText(list, r, 1), ui::CellText(list, r, 2),
                            ui::CellText(list, r, 3)});
        }
        return rows;
    }
    // A cell as the list view itself shows it.
    std::string Shown(int row, int column) const
    {
        wchar_t text[260] = {};
        LVITEMW item{.iSubItem = column, .pszText = text, .cchTextMax = 260};
        SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), LPARAM(&item));
        return jv::Narrow(text);
    }
    void Load(const std::string& catalog)
    {
        server.Set("/kest/config.html", {.body = catalog});
        app::StartCatalogLoad(*main);
        ASSERT_TRUE(PumpUntil([&] { return app::CatalogText == catalog; })) << "catalog never arrived";
    }

    TestHttpServer server;
    apptest::ShellRecorder shell;
    ui::Form* main = nullptr;
    HWND list = nullptr;
    HWND box = nullptr;
};

// Every keyword of the table over every catalog, with the system's component and with the built-in
// engine (where the component is missing, both runs are the built-in engine's): the same rows in
// the same order as the straightforward search, whatever catalog text was searched before.
TEST_F(KeywordSearchTest, ListsWhatTheStraightforwardSearchLists)
{
    std::vector<std::string> catalogs = {kBoundaryCatalog, ""};
    for (unsigned seed = 1; seed <= 6; ++seed)
        catalogs.push_back(RandomCatalog(seed));
    for (const wchar_t* engine : {L"VBScript.RegExp", L"Jorvane.NoSuchRegExp"}) {
        jv::pattern::SetRegexComponentProgId(engine);
        for (const std::string& catalog : catalogs) {
            app::CatalogText = catalog;  // replaced as tests and the loader both replace it
            for (const char* typed : kKeywords) {
                const std::string keyword = Type(typed);
                const Rows expected = StraightforwardSearch(app::CatalogText, keyword);
                ASSERT_EQ(ListRows(), expected)
                    << "keyword " << ::testing::PrintToString(keyword) << " in catalog "
                    << ::testing::PrintToString(catalog) << " engine " << jv::Narrow(engine);
                if (!expected.empty()) {
                    EXPECT_EQ(Shown(int(expected.size()) - 1, 1), expected.back()[1]);
                }
            }
        }
    }
}

// The sections the engines take out are those the portable reader the tests, benchmarks and
// fuzzers use cuts.
TEST_F(KeywordSearchTest, TheEnginesCutTheSectionsTheReaderCuts)
{
    std::vector<std::string> catalogs = {kBoundaryCatalog, ""};
    for (unsigned seed = 1; seed <= 6; ++seed)
        catalogs.push_back(RandomCatalog(seed));
    for (const wchar_t* engine : {L"VBScript.RegExp", L"Jorvane.NoSuchRegExp"}) {
        jv::pattern::SetRegexComponentProgId(engine);
        for (const std::string& catalog : catalogs) {
            TextArray sections;
            BatchTextBetween(catalog, ">", "<", sections);
            EXPECT_EQ(sections, ReadSearchSections(catalog))
                << "catalog " << ::testing::PrintToString(catalog) << " engine " << jv::Narrow(engine);
        }
    }
}

// The index of a catalog that arrives is made beside the UI thread. A keystroke that comes before
// it is made waits for it and lists the whole new catalog's entries; one over a catalog replaced
// meanwhile, or after the search was released (the end of the program), never uses it.
TEST_F(KeywordSearchTest, AKeystrokeBeforeTheIndexIsMadeListsTheWholeNewCatalog)
{
    const std::string older = "[*组*|甲|*]\r\n<甲>(1)_旧课$(2)_旧图层&<\r\n";
    std::string newer = "[*组*|甲|*]\r\n<甲>";
    for (int i = 0; i < 200; ++i)
        newer += "(" + std::to_string(1000 + i) + ")_新课" + (i % 2 ? "$" : "&");
    newer += "<\r\n<乙>(7)_课七$<\r\n";
    const std::string newest = newer + "<丙>(8)_新课八$<\r\n";
    const std::string other = "[*组*|甲|*]\r\n<甲>(9)_别的课$<\r\n";
    for (const wchar_t* engine : {L"VBScript.RegExp", L"Jorvane.NoSuchRegExp"}) {
        SCOPED_TRACE(jv::Narrow(engine));
        jv::pattern::SetRegexComponentProgId(engine);
        Load(older);
        Type("课");
        ASSERT_EQ(ListRows(), StraightforwardSearch(older, "课"));

        ResetEvent(LetGo());
        waits = 0;
        jv::Replace<void (*)()> making(app::keywordIndexMakingHook, &HoldMaking);
        jv::Replace<void (*)()> waiting(app::keywordIndexWaitHook, &LetMakingGo);
        Load(newer);
        Type("课");
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(ListRows(), StraightforwardSearch(newer, "课"));

        // Two loads, each index held: the keystroke waits for the last one's.
        ResetEvent(LetGo());
        waits = 0;
        Load(older);
        Load(newest);
        Type("新课");
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(ListRows(), StraightforwardSearch(newest, "新课"));

        // Held, then the catalog replaced otherwise, or the search released: the keystroke makes
        // its own index.
        ResetEvent(LetGo());
        waits = 0;
        Load(older);
        app::CatalogText = other;
        Type("课");
        EXPECT_EQ(ListRows(), StraightforwardSearch(other, "课"));
        Load(newer);
        app::ReleaseKeywordSearch();
        Type("新课");
        EXPECT_EQ(waits, 0);
        EXPECT_EQ(ListRows(), StraightforwardSearch(newer, "新课"));
        SetEvent(LetGo());
    }
}

// The boundary catalog's rows, written out: the entry cut by the next section shows its first half
// only, and the second half starts no row.
TEST_F(KeywordSearchTest, AnEntryCutBySectionsListsItsFirstHalf)
{
    app::CatalogText = kBoundaryCatalog;
    Type("半");
    EXPECT_EQ(ListRows(), (Rows{{"1", "", "网友", "1"}}));
    Type("Ａ");
    EXPECT_EQ(ListRows(), (Rows{{"1", "Ａ图层", "网友", "2"}}));
    Type("A");  // a trail byte that reads as "A" is no "A"
    EXPECT_EQ(ListRows(), (Rows{{"1", "A课", "网友", "5"}}));
}

// A reload replaces what the search takes its sections from: the rows already listed stay as they
// were until the next keystroke, which lists the new catalog's.
TEST_F(KeywordSearchTest, AReloadReplacesTheSections)
{
    Load("[*组*|甲|*]\r\n<甲>(1)_旧课$(2)_旧图层&<\r\n");
    Type("课");
    const Rows before{{"1", "旧课", "官方", "1"}};
    EXPECT_EQ(ListRows(), before);
    Load("[*组*|甲|*]\r\n<甲>(7)_新课$(8)_新课二&<\r\n");
    EXPECT_EQ(ListRows(), before) << "rows stay until the next search";
    EXPECT_EQ(Shown(0, 1), "旧课");
    Type("课");
    EXPECT_EQ(ListRows(), (Rows{{"1", "新课", "官方", "7"}, {"2", "新课二", "网友", "8"}}));
}

// Keystrokes queued behind one another run one search, for the text the box ends with, also when a
// reload arrives between them; a keystroke with nothing queued behind it searches at once.
TEST_F(KeywordSearchTest, QueuedKeystrokesRunOneSearchForTheLastText)
{
    const std::string first = "[*组*|甲|*]\r\n<甲>(1)_Mask图层$(2)_Mass&(3)_M&<\r\n";
    Load(first);
    Type("");

    int runs = app::KeywordSearchRuns();
    for (wchar_t c : std::wstring(L"Mas"))
        PostMessageW(box, WM_CHAR, c, 1);
    Pump(20);
    EXPECT_EQ(apptest::WindowText(box), "Mas");
    EXPECT_EQ(app::KeywordSearchRuns(), runs + 1);
    EXPECT_EQ(ListRows(), StraightforwardSearch(first, "Mas"));

    runs = app::KeywordSearchRuns();
    SendMessageW(box, WM_CHAR, L'k', 1);  // nothing queued: searched before the call returns
    EXPECT_EQ(app::KeywordSearchRuns(), runs + 1);
    EXPECT_EQ(ListRows(), (Rows{{"1", "Mask图层", "官方", "1"}}));

    // A queued key that changes nothing still leaves the search owed to be run.
    SendMessageW(box, EM_SETSEL, 0, -1);
    PostMessageW(box, WM_CHAR, L'M', 1);
    PostMessageW(box, WM_KEYDOWN, VK_SHIFT, 1);
    EXPECT_TRUE(PumpUntil([&] { return ListRows() == StraightforwardSearch(first, "M"); }));

    // A reload between two queued keystrokes: the one search runs over the new catalog.
    const std::string second = "[*组*|甲|*]\r\n<甲>(5)_Mz新$(6)_MzM&<\r\n";
    server.Set("/kest/config.html", {.body = second});
    runs = app::KeywordSearchRuns();
    PostMessageW(box, WM_CHAR, L'z', 1);
    app::StartCatalogLoad(*main);
    ASSERT_TRUE(apptest::WaitForQueuedArrival()) << "queued behind the first key, before the second";
    PostMessageW(box, WM_CHAR, L'M', 1);
    ASSERT_TRUE(PumpUntil([&] { return app::CatalogText == second && apptest::WindowText(box) == "MzM"; }));
    Pump(20);
    EXPECT_EQ(app::KeywordSearchRuns(), runs + 1);
    EXPECT_EQ(ListRows(), (Rows{{"1", "MzM", "网友", "6"}}));
}

// A refill repaints the shown rows that read otherwise than before and the rows that went, and
// nothing else: not the header, nothing at all for the same rows again.
TEST_F(KeywordSearchTest, ARefillRepaintsOnlyTheRowsThatChanged)
{
    std::string catalog = "[*组*|甲|*]\r\n<甲>(1000)_课首$";
    for (int i = 1; i < 6; ++i)
        catalog += "(" + std::to_string(1000 + i) + ")_课$";
    app::CatalogText = catalog + "<\r\n";
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const auto settled = [&] {
        UpdateWindow(list);
        UpdateWindow(header);
        return !GetUpdateRect(list, nullptr, FALSE) && !GetUpdateRect(header, nullptr, FALSE);
    };
    Type("课");
    ASSERT_EQ(ListRows().size(), 6u);
    ASSERT_TRUE(settled());

    Type("$");  // the same six rows
    EXPECT_FALSE(GetUpdateRect(list, nullptr, FALSE));

    Type("首");  // the first row stays, the five others go
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(list, &update, FALSE));
    RECT first{.left = LVIR_BOUNDS};
    SendMessageW(list, LVM_GETITEMRECT, 0, LPARAM(&first));
    EXPECT_EQ(update.top, first.bottom) << "the first row reads as before";
    EXPECT_FALSE(GetUpdateRect(header, nullptr, FALSE)) << "the header is not repainted";
    ASSERT_TRUE(settled());

    // A selected, focused row goes with a refill of many rows, and the list starts from the top.
    catalog = "[*组*|甲|*]\r\n<甲>";
    for (int i = 0; i < 300; ++i)
        catalog += "(" + std::to_string(1000 + i) + ")_课$";
    app::CatalogText = catalog + "<\r\n";
    Type("课");
    LVITEMW state{.state = LVIS_SELECTED | LVIS_FOCUSED, .stateMask = LVIS_SELECTED | LVIS_FOCUSED};
    SendMessageW(list, LVM_SETITEMSTATE, 5, LPARAM(&state));
    SendMessageW(list, LVM_ENSUREVISIBLE, 250, FALSE);
    ASSERT_GT(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
    Type("$");
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), -1);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), -1);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(Shown(0, 3), "1000");

    // The focus alone, given after a refill took it away, goes with the next refill too.
    LVITEMW focus{.state = LVIS_FOCUSED, .stateMask = LVIS_FOCUSED};
    SendMessageW(list, LVM_SETITEMSTATE, 7, LPARAM(&focus));
    ASSERT_EQ(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 7);
    Type("课");
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), -1);
}

}  // namespace
