// The catalog and play roads through the real MainWindow against a real HTTP server on loopback:
// version check, catalog loads into the tree, list fills, activation and the player window.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/catalog_load.h"
#include "app/globals.h"
#include "app/kept_catalog.h"
#include "app/main_window.h"
#include "app/player_slot.h"
#include "app/player_window.h"
#include "app/site.h"
#include "app/web_server.h"
#include "tests/support/forms_test.h"
#include "text/code_page.h"
#include "net/http.h"
#include "player/flash_player.h"
#include "tests/app/app_test_support.h"
#include "tests/fakes/http_server.h"
#include "tests/player/flash_host/flash_test_support.h"
#include "tests/support/message_pump.h"
#include "tests/support/stand_in_tree.h"
#include "ui/report_rows.h"
#include "ui/runtime.h"

namespace {

using testsupport::Pump;
using testsupport::PumpUntil;

struct Node {
    std::string text;
    int depth;
    int image;
    bool expanded;
    bool operator==(const Node&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Node& node)
{
    return out << "{" << node.depth << " image " << node.image << (node.expanded ? " expanded" : "") << "}";
}

using Rows = std::vector<std::vector<std::string>>;

class CatalogRoad : public testsupport::FormsTest {
protected:
    void SetUp() override
    {
        app::webServerHost = server.Host();
        app::CatalogText.clear();
        app::CurrentCategory.clear();
        // A kept catalog of this process's own, none to begin with.
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        app::keptCatalogFolder = std::wstring(temp) + L"jorvane-kept-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        DeleteFileW(KeptFile().c_str());
        main = app::LoadMainWindow();
        ASSERT_NE(main, nullptr);
        tree = main->Find("树型框_教程目录");
        list = main->Find("教程超级列表框");
    }
    void TearDown() override
    {
        FormsTest::TearDown();
        app::StopCatalogLoads();
        app::keptCatalogWriteHook = nullptr;
        DeleteFileW(KeptFile().c_str());
        RemoveDirectoryW(app::keptCatalogFolder.c_str());
        app::keptCatalogFolder.clear();
        app::webServerHost = app::kWebServer;
    }
    static std::wstring KeptFile() { return app::keptCatalogFolder + L"catalog.kept"; }

    void PressTutorials()
    {
        apptest::PostClick(main->Find("PS教程"));
        Pump(5);
    }
    // Serves the catalog, presses the button and waits until that load has ended: the server has
    // answered and the line at the foot of the tree no longer says a catalog loads. The text alone
    // cannot tell when the same catalog comes again, and the load keeps its copy before it ends.
    void Load(const std::string& catalog)
    {
        server.Set("/kest/config.html", {.body = catalog});
        PressUntilTheLoadEnds();
        ASSERT_EQ(app::CatalogText, catalog) << "catalog never arrived";
    }
    void PressUntilTheLoadEnds()
    {
        const int answered = server.AnswersSent("/kest/config.html");
        PressTutorials();
        ASSERT_TRUE(PumpUntil([&] { return server.AnswersSent("/kest/config.html") > answered && !Loading(); }))
            << "the load never ended";
    }
    // The line at the foot of the tree says a catalog loads.
    bool Loading() const
    {
        HWND status = main->Find(app::main_controls::kCatalogStatus);
        return IsWindowVisible(status) && apptest::WindowText(status) == app::kCatalogLoadingText;
    }

    std::vector<Node> TreeNodes() const
    {
        std::vector<Node> nodes;
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
            for (; item; item = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)))) {
                wchar_t text[256] = {};
                TVITEMW info{};
                info.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
                info.hItem = item;
                info.pszText = text;
                info.cchTextMax = 256;
                info.stateMask = TVIS_EXPANDED;
                SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(&info));
                EXPECT_EQ(info.iSelectedImage, info.iImage) << "selected image of " << jv::Narrow(text);
                nodes.push_back({jv::Narrow(text), depth, info.iImage, (info.state & TVIS_EXPANDED) != 0});
                walk(HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(item))), depth + 1);
            }
        };
        walk(HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0);
        return nodes;
    }
    HTREEITEM FindNode(const std::string& text) const { return apptest::FindTreeNode(tree, text); }
    void Select(const std::string& text)
    {
        HTREEITEM node = FindNode(text);
        ASSERT_NE(node, nullptr) << text;
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(node));
    }
    Rows ListRows() const
    {
        Rows rows;
        int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        EXPECT_EQ(count, ui::RowCount(list));
        for (int r = 0; r < count; ++r) {
            rows.push_back({ui::CellText(list, r, 0), ui::CellText(list, r, 1), ui::CellText(list, r, 2),
                            ui::CellText(list, r, 3)});
        }
        return rows;
    }
    void SelectRow(int row)
    {
        LVITEMW state{.state = LVIS_SELECTED | LVIS_FOCUSED, .stateMask = LVIS_SELECTED | LVIS_FOCUSED};
        SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&state));
    }
    // Clicks the player's start button (it hides), then its close button (MainWindow returns).
    void StartThenClose(ui::Form* player)
    {
        HWND start = player->Find("开始播放_超级按钮");
        apptest::PostClick(start);
        Pump(50);
        EXPECT_FALSE(IsWindowVisible(start));
        apptest::PostClick(player->Find("自绘皮肤_关闭"));
        Pump(100);
        EXPECT_EQ(ui::FindOpenForm(app::kPlayerWindow), nullptr);
        EXPECT_TRUE(IsWindowVisible(main->Window()));
    }
    void DoubleClickRow(int row)
    {
        RECT bounds{.left = LVIR_BOUNDS};
        SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), LPARAM(&bounds));
        LPARAM at = MAKELPARAM(bounds.left + 60, (bounds.top + bounds.bottom) / 2);
        PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(list, WM_LBUTTONUP, 0, at);
        PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        PostMessageW(list, WM_LBUTTONUP, 0, at);
        Pump(50);
    }

    TestHttpServer server;
    apptest::ShellRecorder shell;
    ui::Form* main = nullptr;
    HWND tree = nullptr;
    HWND list = nullptr;
};

const char kCatalog[] =
    "公告[*新手*|最新添加|热门推荐|*基础*|工具|图层|*]\r\n"
    "<工具>\r\n(101)_移动工具$(102)_画笔&(1)_选框$<\r\n"
    "<图层>(201)_蒙版&<\r\n"
    "=最新资源=(102)_画笔&(201)_蒙版&=最新资源=\r\n"
    "=热门推荐=(101)_移动工具$=热门推荐=\r\n"
    "_101_http://127.0.0.1/m/101.swf\\ _102_http://127.0.0.1/m/102.swf\\ _1_http://127.0.0.1/m/1.swf\\\r\n";

TEST_F(CatalogRoad, TreeFollowsTheIndex)
{
    struct Case {
        const char* name;
        std::string catalog;
        std::vector<Node> expected;
    } cases[] = {
        {"groups with terminator",
         "[*A*|b|c|*D*|e|*]",
         {{"A", 0, 1, true}, {"b", 1, 0, false}, {"c", 1, 0, false}, {"D", 0, 1, true}, {"e", 1, 0, false}}},
        {"no terminator",
         "[*A*|b|c|*D*|e]",
         {{"A", 0, 1, true}, {"b", 1, 0, false}, {"c", 1, 0, false}, {"D", 0, 1, false}, {"e", 1, 0, false}}},
        {"categories before the first group",
         "[x|y|*A*|z|*]",
         {{"x", 0, 0, true}, {"y", 1, 0, false}, {"A", 0, 1, true}, {"z", 1, 0, false}}},
        {"complete group entry last", "[*A*|b|*E*]", {{"A", 0, 1, true}, {"b", 1, 0, false}}},
        {"empty entries and Chinese",
         "[*分组*||类别|*]",
         {{"分组", 0, 1, true}, {"", 1, 0, false}, {"类别", 1, 0, false}}},
        {"lone terminator", "[*]", {}},
    };
    for (const Case& c : cases) {
        Load(c.catalog);
        EXPECT_EQ(TreeNodes(), c.expected) << c.name;
        EXPECT_EQ(main->CurrentPage(app::main_controls::kPages), 2) << c.name;
    }
}

// The controls of the page container that are visible.
std::vector<std::string> VisiblePageControls(const ui::Form& form)
{
    std::vector<std::string> visible;
    for (const ui::ControlSpec& layout : form.Layout().controls) {
        if (layout.parent == app::main_controls::kPages && IsWindowVisible(form.Find(layout.name)))
            visible.push_back(layout.name);
    }
    return visible;
}

TEST_F(CatalogRoad, ALoadCompletingBehindAnotherPageLeavesTheTreeHidden)
{
    for (bool defaultRedraw : {false, true}) {
        SCOPED_TRACE(defaultRedraw ? "default WM_SETREDRAW" : "the tree view's own WM_SETREDRAW");
        if (defaultRedraw)
            testsupport::StandInTree(tree, testsupport::kDefaultRedraw);
        // The user turns to page 1 while the download is under way.
        const std::string catalog = std::string(kCatalog) + (defaultRedraw ? "2" : "1");
        server.Set("/kest/config.html", {.body = catalog, .delayMs = 300});
        PressTutorials();
        apptest::PostClick(main->Find("视频教程"));
        ASSERT_TRUE(PumpUntil([&] { return app::CatalogText == catalog; }));
        Pump(50);
        EXPECT_EQ(main->CurrentPage(app::main_controls::kPages), 1);
        EXPECT_EQ(VisiblePageControls(*main), std::vector<std::string>{"PS教程"});
        EXPECT_FALSE(GetWindowLongW(tree, GWL_STYLE) & WS_VISIBLE);
        EXPECT_EQ(TreeNodes().size(), 6u);
        // A load completing on the tutorial page leaves the tree shown.
        Load(kCatalog);
        EXPECT_EQ(main->CurrentPage(app::main_controls::kPages), 2);
        EXPECT_TRUE(IsWindowVisible(tree));
        EXPECT_EQ(TreeNodes().size(), 6u);
        testsupport::RestoreTree(tree);
    }
}

TEST_F(CatalogRoad, TheTreeSaysWhileACatalogLoads)
{
    HWND status = main->Find(app::main_controls::kCatalogStatus);
    HWND retry = main->Find(app::main_controls::kRetryButton);
    EXPECT_FALSE(IsWindowVisible(status));
    for (int round = 0; round < 2; ++round) {  // into an empty tree, then over a catalog
        server.Set("/kest/config.html", {.body = kCatalog, .delayMs = 600});
        PressTutorials();
        EXPECT_TRUE(IsWindowVisible(status)) << round;
        EXPECT_EQ(apptest::WindowText(status), app::kCatalogLoadingText);
        EXPECT_FALSE(IsWindowVisible(retry));
        // Tab reaches the line, right after the tree.
        const std::vector<HWND> stops = main->TabStops();
        const auto line = std::find(stops.begin(), stops.end(), status);
        ASSERT_NE(line, stops.end());
        EXPECT_EQ(line[-1], tree);
        EXPECT_EQ(TreeNodes().size(), round == 0 ? 0u : 6u);
        ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(status); }));
        EXPECT_EQ(app::CatalogText, kCatalog);
        EXPECT_EQ(TreeNodes().size(), 6u);
    }
}

TEST_F(CatalogRoad, AFailedLoadKeepsTheCatalogSaysWhyAndRetries)
{
    app::keptCatalogWriteHook = [] { return false; };  // no kept copy: the catalog in view stays
    Load(kCatalog);
    const std::vector<Node> shown = TreeNodes();
    ASSERT_FALSE(shown.empty());
    HWND status = main->Find(app::main_controls::kCatalogStatus);
    HWND retry = main->Find(app::main_controls::kRetryButton);
    struct Case {
        HttpReply reply;
        std::string why;
        bool refused = false;
    } cases[] = {
        {{}, "无法连接服务器", true},
        {{.mode = HttpReply::Mode::CloseWithoutAnswer}, "无法连接服务器"},
        {{.status = 404, .body = "<html>gone</html>"}, "服务器返回错误 404"},
        {{.status = 500, .body = "[*错*|a|*]"}, "服务器返回错误 500"},
        {{.body = ""}, "服务器返回的教程目录是空的"},
        {{.body = "<html><body>维护中</body></html>"}, "服务器返回的不是教程目录"},
        {{.mode = HttpReply::Mode::CutShort, .body = kCatalog}, "连接中断，教程目录没有下载完整"},
        // Past the cap: dropped like any failed download, never held whole.
        {{.body = "[*大*|a|*]", .streamedSize = 600ull << 20, .announcedSize = HttpReply::kUnannounced},
         "教程目录过大"},
        {{.body = "[*大*|a|*]", .announcedSize = 600ull << 20}, "教程目录过大"},
        {{.mode = HttpReply::Mode::Stall}, "连接服务器超时"},  // no byte for the receive timeout
    };
    int round = 0;
    for (const Case& c : cases) {
        server.Set("/kest/config.html", c.reply);
        app::webServerHost = c.refused ? "127.0.0.1:1" : server.Host();
        PressTutorials();
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(retry) != FALSE; }, 60000)) << c.why;
        EXPECT_TRUE(IsWindowVisible(status)) << c.why;
        EXPECT_EQ(apptest::WindowText(status), app::kCatalogFailedText + c.why);
        EXPECT_EQ(app::CatalogText, kCatalog) << c.why;
        EXPECT_EQ(TreeNodes(), shown) << c.why;
        const std::vector<HWND> stops = main->TabStops();
        const auto line = std::find(stops.begin(), stops.end(), status);
        ASSERT_NE(line, stops.end());
        EXPECT_EQ(line[1], retry) << "Tab goes from the line to the retry button";

        // The retry button loads again, from the keyboard too.
        app::webServerHost = server.Host();
        const std::string next = "[*重试" + std::to_string(++round) + "*|a|*]";
        server.Set("/kest/config.html", {.body = next});
        SetFocus(retry);
        PostMessageW(retry, WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_TRUE(PumpUntil([&] { return app::CatalogText == next; })) << c.why;
        Pump(20);
        EXPECT_FALSE(IsWindowVisible(status)) << c.why;
        EXPECT_FALSE(IsWindowVisible(retry)) << c.why;
        Load(kCatalog);
    }
}

std::string FileBytes(const std::wstring& path)
{
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Today's date as the kept line writes it.
std::string Today()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    snprintf(text, sizeof text, "%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
    return text;
}

TEST_F(CatalogRoad, TheKeptCatalogIsShownWhenTheServerFails)
{
    Load(kCatalog);
    const std::vector<Node> shown = TreeNodes();
    ASSERT_FALSE(FileBytes(KeptFile()).empty()) << "the catalog was kept";
    HWND status = main->Find(app::main_controls::kCatalogStatus);
    HWND retry = main->Find(app::main_controls::kRetryButton);
    struct Case {
        HttpReply reply;
        std::string lead;  // the line up to the date
    } cases[] = {
        {{.mode = HttpReply::Mode::CloseWithoutAnswer}, "无法连接服务器，显示的是 "},
        {{.status = 503, .body = "busy"}, std::string(app::kCatalogFailedText) + "服务器返回错误 503，显示的是 "},
    };
    for (const Case& c : cases) {
        // As on a new start: nothing in view.
        testsupport::DestroyOpenForms();
        app::CatalogText.clear();
        main = app::LoadMainWindow();
        ASSERT_NE(main, nullptr);
        tree = main->Find("树型框_教程目录");
        status = main->Find(app::main_controls::kCatalogStatus);
        retry = main->Find(app::main_controls::kRetryButton);
        server.Set("/kest/config.html", c.reply);
        PressTutorials();
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(retry) != FALSE; })) << c.lead;
        EXPECT_EQ(app::CatalogText, kCatalog);
        EXPECT_EQ(TreeNodes(), shown);
        const std::string line = apptest::WindowText(status);
        EXPECT_EQ(line.substr(0, c.lead.size() + 10), c.lead + Today()) << line;
        EXPECT_EQ(line.size(), c.lead.size() + 16 + std::string(" 保存的目录").size()) << line;
        EXPECT_EQ(line.substr(line.size() - std::string(" 保存的目录").size()), " 保存的目录") << line;
    }

    // Another server's kept catalog is not this one's.
    TestHttpServer other;
    other.Set("/kest/config.html", {.mode = HttpReply::Mode::CloseWithoutAnswer});
    app::webServerHost = other.Host();
    app::CatalogText.clear();
    PressTutorials();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(retry) != FALSE; }));
    EXPECT_EQ(apptest::WindowText(status), std::string(app::kCatalogFailedText) + "无法连接服务器");
    EXPECT_TRUE(app::CatalogText.empty());
}

TEST_F(CatalogRoad, ADamagedKeptFileIsIgnoredAndReplaced)
{
    Load(kCatalog);
    const std::string good = FileBytes(KeptFile());
    ASSERT_FALSE(good.empty());
    const size_t body = good.size() - std::string(kCatalog).size();
    std::string zero = good;
    zero[body + 3] = '\0';
    std::string otherMagic = good;
    otherMagic[0] = 'X';
    std::string longer = good + "x";
    const std::string cases[] = {
        good.substr(0, good.size() - 5), good.substr(0, body - 1), zero, otherMagic, longer, "",
        std::string(5000, '\n'),         "JorvaneKeptCatalog 1\n"};
    HWND status = main->Find(app::main_controls::kCatalogStatus);
    HWND retry = main->Find(app::main_controls::kRetryButton);
    server.Set("/kest/config.html", {.mode = HttpReply::Mode::CloseWithoutAnswer});
    for (size_t i = 0; i < std::size(cases); ++i) {
        WriteBytes(KeptFile(), cases[i]);
        app::CatalogText = "[*在看*|a|*]";
        PressTutorials();
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(retry) != FALSE; })) << i;
        EXPECT_EQ(apptest::WindowText(status), std::string(app::kCatalogFailedText) + "无法连接服务器") << i;
        EXPECT_EQ(app::CatalogText, "[*在看*|a|*]") << i;
    }
    // The next load that succeeds replaces it.
    Load(kCatalog);
    EXPECT_EQ(FileBytes(KeptFile()).substr(body), kCatalog);
}

// A full disk while writing, at any block: the previous kept copy stays whole, and no temporary
// file is left behind.
TEST_F(CatalogRoad, AFailedWriteLeavesTheKeptCopyWhole)
{
    Load(kCatalog);
    const std::string kept = FileBytes(KeptFile());
    ASSERT_FALSE(kept.empty());
    static int blocksLeft;
    app::keptCatalogWriteHook = [] { return blocksLeft-- > 0; };
    const std::string large = "[*大*|a|*]" + std::string(3 << 20, 'x');
    for (int blocks : {0, 1, 2}) {
        blocksLeft = blocks;
        Load(large);
        EXPECT_EQ(FileBytes(KeptFile()), kept) << blocks;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((app::keptCatalogFolder + L"*.tmp").c_str(), &found);
        EXPECT_EQ(search, INVALID_HANDLE_VALUE) << blocks;
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
    }
}

// The kept copy's validators go with the next press: an unchanged catalog comes back as a 304
// without a body and the tree shows the kept copy; a changed one comes whole.
TEST_F(CatalogRoad, AnUnchangedCatalogComesBackAsA304)
{
    server.Set("/kest/config.html", {.body = kCatalog, .etag = "\"v1\""});
    PressTutorials();
    ASSERT_TRUE(PumpUntil([&] { return app::CatalogText == kCatalog; }));
    const std::vector<Node> shown = TreeNodes();
    app::CatalogText.clear();
    PressTutorials();
    ASSERT_TRUE(PumpUntil([&] { return app::CatalogText == kCatalog; }));
    EXPECT_EQ(TreeNodes(), shown);
    auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests.back().find("\r\nIf-None-Match: \"v1\"\r\n"), std::string::npos) << requests.back();

    const std::string changed = "[*新*|b|*]";
    server.Set("/kest/config.html", {.body = changed, .etag = "\"v2\""});
    PressTutorials();
    ASSERT_TRUE(PumpUntil([&] { return app::CatalogText == changed; }));
    EXPECT_EQ(TreeNodes(), (std::vector<Node>{{"新", 0, 1, true}, {"b", 1, 0, false}}));
}

// A press that brings nothing new (a 304 for the kept copy, or the same bytes again) leaves the tree
// as it is: the selected node stays selected, and the list and the search with it.
TEST_F(CatalogRoad, AnUnchangedCatalogKeepsTheTreeTheSelectionTheListAndTheSearch)
{
    HWND box = main->Find("编辑框_搜索");
    int version = 0;
    std::string etag;  // the kept copy's
    // Serves the same catalog again, under the kept copy's ETag (a 304) or a new one (the same bytes
    // whole), and presses.
    const auto pressAgain = [&](bool notModified) {
        const std::string kept = etag;
        if (!notModified)
            etag = "\"v" + std::to_string(++version) + "\"";
        server.Set("/kest/config.html", {.body = kCatalog, .etag = etag});
        PressUntilTheLoadEnds();
        EXPECT_NE(server.Requests().back().find("\r\nIf-None-Match: " + kept + "\r\n"), std::string::npos);
        EXPECT_EQ(app::CatalogText, kCatalog);
    };
    for (bool notModified : {true, false}) {
        SCOPED_TRACE(notModified ? "unchanged (304)" : "the same bytes (200)");
        etag = "\"v" + std::to_string(++version) + "\"";
        server.Set("/kest/config.html", {.body = kCatalog, .etag = etag});
        app::CatalogText.clear();
        PressUntilTheLoadEnds();
        const std::vector<Node> shown = TreeNodes();
        Select("工具");
        const HTREEITEM selected = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        const Rows rows = ListRows();
        ASSERT_EQ(rows.size(), 3u);

        pressAgain(notModified);
        EXPECT_EQ(TreeNodes(), shown);
        EXPECT_EQ(HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), selected);
        EXPECT_EQ(app::CurrentCategory, "工具");
        EXPECT_EQ(ListRows(), rows);
        EXPECT_FALSE(IsWindowVisible(main->Find(app::main_controls::kCatalogStatusStrip)));

        // With a keyword in the search box, its rows stay too.
        SetWindowTextW(box, L"\u8499\u7248");  // 蒙版
        Pump(5);
        const Rows found = ListRows();
        ASSERT_EQ(found.size(), 1u);
        pressAgain(notModified);
        EXPECT_EQ(apptest::WindowText(box), "蒙版");
        EXPECT_EQ(ListRows(), found);
        EXPECT_EQ(HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), selected);
    }
}

// A press answered 304 after a later press's catalog came into view (its answer held up on the way)
// leaves that newer catalog in view: the kept copy it asked about is older.
TEST_F(CatalogRoad, AHeldUp304NeverPutsAnOlderKeptCatalogInView)
{
    const std::string a = "[*甲*|旧|*]", b = "[*乙*|新|*]";
    server.Set("/kest/config.html", {.body = a, .etag = "\"a\""});
    PressUntilTheLoadEnds();
    auto gate = std::make_shared<std::atomic<bool>>(false);
    server.Set("/kest/config.html", {.body = a, .etag = "\"a\"", .gate = gate});
    PressTutorials();
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("/kest/config.html") == 2; }));
    server.Set("/kest/config.html", {.body = b, .etag = "\"b\""});
    PressTutorials();
    ASSERT_TRUE(PumpUntil([&] { return app::CatalogText == b; }));
    Select("新");
    *gate = true;
    ASSERT_TRUE(PumpUntil([&] { return server.AnswersSent("/kest/config.html") == 3 && !Loading(); }));
    EXPECT_EQ(app::CatalogText, b);
    EXPECT_EQ(TreeNodes(), (std::vector<Node>{{"乙", 0, 1, true}, {"新", 1, 0, false}}));
    EXPECT_EQ(app::CurrentCategory, "新");
    EXPECT_FALSE(IsWindowVisible(main->Find(app::main_controls::kCatalogStatusStrip)));
}

// A load that fails while another catalog is in view keeps that catalog, whether or not it was
// kept, and says why: the older kept copy comes only into an empty view. Here a load stalls while
// catalog A is kept, catalog B is loaded over it, and the stalled load then fails.
TEST_F(CatalogRoad, AFailedLoadNeverPutsAnOlderKeptCatalogInView)
{
    HWND status = main->Find(app::main_controls::kCatalogStatus);
    HWND retry = main->Find(app::main_controls::kRetryButton);
    const std::string a = "[*甲*|旧|*]", b = "[*乙*|新|*]";
    for (bool bKept : {true, false}) {
        SCOPED_TRACE(bKept ? "B kept" : "B never kept");
        {
            // A server of its own, so the stalled answer ends when it stops.
            TestHttpServer stalling;
            app::webServerHost = stalling.Host();
            stalling.Set("/kest/config.html", {.body = a});
            PressTutorials();
            ASSERT_TRUE(PumpUntil([&] { return app::CatalogText == a; }));
            stalling.Set("/kest/config.html", {.mode = HttpReply::Mode::Stall});
            PressTutorials();
            ASSERT_TRUE(PumpUntil([&] { return stalling.RequestCount("/kest/config.html") == 2; }));
            if (!bKept)
                app::keptCatalogWriteHook = [] { return false; };
            stalling.Set("/kest/config.html", {.body = b});
            PressTutorials();
            ASSERT_TRUE(PumpUntil([&] { return app::CatalogText == b; }));
            EXPECT_EQ(apptest::WindowText(status), app::kCatalogLoadingText) << "the stalled load is under way";
        }
        // The stalled load has failed once every load has ended.
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(retry) != FALSE; }));
        EXPECT_EQ(app::CatalogText, b);
        EXPECT_EQ(TreeNodes(), (std::vector<Node>{{"乙", 0, 1, true}, {"新", 1, 0, false}}));
        EXPECT_EQ(apptest::WindowText(status), std::string(app::kCatalogFailedText) + "无法连接服务器");
        EXPECT_EQ(FileBytes(KeptFile()).find(bKept ? b : a) != std::string::npos, true) << "the kept copy";
        app::keptCatalogWriteHook = nullptr;
        app::CatalogText.clear();
        app::webServerHost = server.Host();
    }
}

// Temporaries a keep left behind (the program closed while it wrote one) go before the next keep
// writes its own; one still open elsewhere, and files not of the kept catalog, stay.
TEST_F(CatalogRoad, AKeepRemovesTheTemporariesLeftBehind)
{
    Load(kCatalog);  // the folder is made
    const std::wstring folder = app::keptCatalogFolder;
    const std::wstring stale[] = {folder + L"catalog.kept.4242.tmp", folder + L"catalog.kept.17.tmp"};
    for (const std::wstring& name : stale)
        WriteBytes(name, std::string(1 << 20, 'x'));
    const std::wstring unrelated = folder + L"notes.tmp";
    WriteBytes(unrelated, "mine");
    const std::wstring writing = folder + L"catalog.kept.99.tmp";
    HANDLE open =
        CreateFileW(writing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);

    const std::string next = "[*新*|b|*]";
    Load(next);
    EXPECT_NE(FileBytes(KeptFile()).find(next), std::string::npos);
    for (const std::wstring& name : stale)
        EXPECT_EQ(GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES) << jv::Narrow(name);
    EXPECT_EQ(FileBytes(unrelated), "mine");
    EXPECT_NE(GetFileAttributesW(writing.c_str()), INVALID_FILE_ATTRIBUTES) << "the one being written stays";
    CloseHandle(open);
    for (const std::wstring& name : {unrelated, writing})
        DeleteFileW(name.c_str());
}

TEST_F(CatalogRoad, ListShowsTheSelectedSection)
{
    Load(kCatalog);
    Select("工具");
    EXPECT_EQ(app::CurrentCategory, "工具");
    EXPECT_EQ(ListRows(),
              (Rows{{"1", "移动工具", "官方", "101"}, {"2", "画笔", "网友", "102"}, {"3", "选框", "官方", "1"}}));
    Select("最新添加");
    EXPECT_EQ(ListRows(), (Rows{{"1", "画笔", "网友", "102"}, {"2", "蒙版", "网友", "201"}}));
    Select("热门推荐");
    EXPECT_EQ(ListRows(), (Rows{{"1", "移动工具", "官方", "101"}}));
    Select("新手");  // a group: looks for its own section, which is absent
    EXPECT_TRUE(ListRows().empty());

    Select("图层");
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, 0);
    EXPECT_EQ(app::CurrentCategory, "");
    EXPECT_TRUE(ListRows().empty());

    // Rows survive a reload of the catalog.
    Select("工具");
    std::string reloaded = std::string(kCatalog) + " ";
    Load(reloaded);
    EXPECT_EQ(ListRows().size(), 3u);
}

TEST_F(CatalogRoad, ActivationAsksThenOpensThePlayerWithTheAddress)
{
    Load(kCatalog);
    main->SelectPage(app::main_controls::kPages, 2);
    Select("工具");

    shell.answer = IDCANCEL;
    SelectRow(0);
    DoubleClickRow(0);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, "是否要播放此教程");
    EXPECT_EQ(shell.messages[0].title, "信息：");
    EXPECT_EQ(shell.messages[0].flags & 0xF, unsigned(MB_OKCANCEL));
    EXPECT_EQ(ui::FindOpenForm(app::kPlayerWindow), nullptr);
    EXPECT_TRUE(IsWindowVisible(main->Window()));

    // Enter on the selected row; code 1 must not pick up the records of 101 or 102.
    shell.answer = IDOK;
    SelectRow(2);
    SetFocus(list);
    PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    Pump(100);
    ASSERT_EQ(shell.messages.size(), 2u);
    ui::Form* player = ui::FindOpenForm(app::kPlayerWindow);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Text("播放地址"), "http://127.0.0.1/m/1.swf");
    EXPECT_FALSE(IsWindowVisible(player->Find("播放地址")));
    EXPECT_FALSE(IsWindowVisible(main->Window()));

    // The start button hands the address on and hides; the close button returns, list intact.
    StartThenClose(player);
    EXPECT_EQ(main->CurrentPage(app::main_controls::kPages), 2);
    EXPECT_EQ(ListRows().size(), 3u);
    EXPECT_EQ(ui::FirstSelectedRow(list), 2);
}

TEST_F(CatalogRoad, MissingRecordStillAsksAndOpensWithAnEmptyAddress)
{
    Load(kCatalog);
    Select("图层");
    SelectRow(0);
    DoubleClickRow(0);
    ASSERT_EQ(shell.messages.size(), 1u);
    ui::Form* player = ui::FindOpenForm(app::kPlayerWindow);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Text("播放地址"), "");
    // Esc closes the player like its close button: MainWindow comes back.
    PostMessageW(player->Window(), WM_KEYDOWN, VK_ESCAPE, 0);
    Pump(100);
    EXPECT_EQ(ui::FindOpenForm(app::kPlayerWindow), nullptr);
    EXPECT_TRUE(IsWindowVisible(main->Window()));
}

TEST_F(CatalogRoad, OverlappingLoadsEndWithTheLastCompletedDocument)
{
    // Two quick presses: the first download, held back until the second has arrived, completes
    // last and wins.
    auto gate = std::make_shared<std::atomic<bool>>(false);
    server.Set("/kest/config.html", {.body = "[*慢*|a|*]", .gate = gate});
    PressTutorials();
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("/kest/config.html") == 1; }));
    server.Set("/kest/config.html", {.body = "[*快*|b|*]"});
    PressTutorials();
    ASSERT_TRUE(PumpUntil([&] { return app::CatalogText == "[*快*|b|*]"; }));
    *gate = true;
    ASSERT_TRUE(PumpUntil([&] { return app::CatalogText == "[*慢*|a|*]"; }));
    EXPECT_EQ(server.RequestCount("/kest/config.html"), 2);
    EXPECT_EQ(TreeNodes(), (std::vector<Node>{{"慢", 0, 1, true}, {"a", 1, 0, false}}));

    // Many loads with random delays while the selection keeps refilling the list.
    std::mt19937 random(7);
    std::string last;
    for (int i = 0; i < 12; ++i) {
        last = "[*组" + std::to_string(i) + "*|类|*]<类>(1)_名$<";
        server.Set("/kest/config.html", {.body = last, .delayMs = unsigned(random() % 120)});
        PressTutorials();
        if (HTREEITEM node = FindNode("类"))
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(node));
        Pump(int(random() % 40));
    }
    server.Set("/kest/config.html", {.body = last});
    ASSERT_TRUE(PumpUntil([&] { return server.AnswersSent("/kest/config.html") == 14 && !Loading(); }));
    // Whatever completed last, the tree is that document's, whole.
    std::vector<Node> nodes = TreeNodes();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ("[*" + nodes[0].text + "*|类|*]<类>(1)_名$<", app::CatalogText);
}

TEST_F(CatalogRoad, BadServersNeverBlockTheWindow)
{
    HttpReply replies[] = {
        {.mode = HttpReply::Mode::CutShort, .body = kCatalog},
        {.status = 404, .body = "<html><body>404</body></html>"},
        {.body = std::string("[*零*|a|*]\0[*b*]", 16)},
        {.body = "[*大*|a|*]", .streamedSize = kMaxResponseBytes},  // the largest body taken
    };
    for (const HttpReply& reply : replies) {
        server.Set("/kest/config.html", reply);
        int before = server.RequestCount("/kest/config.html");
        PressTutorials();
        ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("/kest/config.html") == before + 1; }));
        Pump(200);
        // The UI thread keeps answering while (and after) the worker downloads.
        DWORD_PTR answer = 0;
        EXPECT_TRUE(SendMessageTimeoutW(main->Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer));
    }
    ASSERT_TRUE(PumpUntil([&] { return app::CatalogText.size() == kMaxResponseBytes; }, 60000));
    Load(std::string("[*零*|a|*]"));
    EXPECT_EQ(TreeNodes().size(), 2u);

    // A stalled download leaves the window usable.
    server.Set("/kest/config.html", {.mode = HttpReply::Mode::Stall});
    PressTutorials();
    Select("a");
    EXPECT_EQ(app::CurrentCategory, "a");
}

TEST_F(CatalogRoad, VersionCheckAsksToUpdateOnlyForANewerServerVersion)
{
    testsupport::DestroyOpenForms();
    struct Case {
        std::string body;
        bool update;
    } cases[] = {
        {"1", true},
        {"0.5", true},
        {" 2\r\n", true},
        {"１．５", true},
        {"0.00000010000001", true},  // just above the tolerance
        {"0.0000001", false},        // exactly the tolerance: the test is strict
        {"0", false},
        {"0.00000005", false},
        {"-3", false},
        {"Beta", false},
        {"", false},
    };
    for (const Case& c : cases) {
        shell.messages.clear();
        shell.urls.clear();
        server.Set("/kest/Vditionh.txt", {.body = c.body});
        ui::Form* window = app::LoadMainWindow();
        ASSERT_NE(window, nullptr) << c.body;  // still there until the loop runs
        HWND handle = window->Window();
        EXPECT_EQ(window->CurrentPage(app::main_controls::kPages), 1) << c.body;
        // An answer later than the start's wait is checked behind the window, which then goes.
        PumpUntil([&] { return !IsWindow(handle); }, c.update ? 20000 : 50);
        if (c.update) {
            ASSERT_EQ(shell.messages.size(), 1u) << c.body;
            EXPECT_EQ(shell.messages[0].text, "检测到最新版本，请更新!");
            EXPECT_EQ(shell.messages[0].title, "提示");
            EXPECT_EQ(shell.urls, std::vector<std::string>{app::kWebSite});
            EXPECT_FALSE(IsWindow(handle)) << c.body;
        } else {
            EXPECT_TRUE(shell.messages.empty()) << c.body;
            EXPECT_TRUE(shell.urls.empty()) << c.body;
            EXPECT_TRUE(IsWindow(handle)) << c.body;
            DestroyWindow(handle);
        }
    }
    // One more for the window SetUp opened.
    EXPECT_EQ(server.RequestCount("/kest/Vditionh.txt"), int(std::size(cases)) + 1);
}

}  // namespace

namespace {

class KeywordSearch : public CatalogRoad {
protected:
    void Type(const std::string& keyword)
    {
        SetWindowTextW(box(), jv::Widen(keyword).c_str());
        Pump(5);
    }
    HWND box() const { return main->Find("编辑框_搜索"); }
};

const char kSearchCatalog[] = "[*组*|甲|乙|*]\r\n"
                              "<甲>前言(1)_Layer遮罩$(2)_Mask图层&(3)_滤镜&<\r\n<乙>((4)_调色Layer$<\r\n"
                              "<丙>(5)_跨行$\r\n(6)_不在同一行$<\r\n"  // no "<" on the line of its ">": never searched
                              "_1_a1\\_2_a2\\_3_a3\\_4_a4\\";

TEST_F(KeywordSearch, ListsEveryMatchingEntryFromEverySection)
{
    Type("Layer");  // before any catalog: nothing to list
    EXPECT_TRUE(ListRows().empty());

    Load(kSearchCatalog);
    Type("Layer");
    EXPECT_EQ(ListRows(), (Rows{{"1", "Layer遮罩", "官方", "1"}, {"2", "调色Layer", "官方", "4"}}));
    Type("layer");  // case must match
    EXPECT_TRUE(ListRows().empty());
    Type("$");
    EXPECT_EQ(ListRows().size(), 2u);
    Type("前言");  // the text before a section's first "(" is not searched
    EXPECT_TRUE(ListRows().empty());
    Type("");  // every non-empty piece, numbered without gaps
    EXPECT_EQ(ListRows(), (Rows{{"1", "Layer遮罩", "官方", "1"},
                                {"2", "Mask图层", "网友", "2"},
                                {"3", "滤镜", "网友", "3"},
                                {"4", "调色Layer", "官方", "4"}}));
}

TEST_F(KeywordSearch, TypingAndFocusDriveTheSearch)
{
    Load(kSearchCatalog);
    main->SelectPage(app::main_controls::kPages, 2);
    EXPECT_EQ(apptest::WindowText(box()), "请输入搜索关键字");
    SetFocus(box());
    Pump(20);
    EXPECT_EQ(apptest::WindowText(box()), "");
    EXPECT_EQ(ListRows().size(), 4u);
    for (wchar_t c : std::wstring(L"Mask"))
        SendMessageW(box(), WM_CHAR, c, 0);
    Pump(20);
    EXPECT_EQ(ListRows(), (Rows{{"1", "Mask图层", "网友", "2"}}));

    // A result row plays like any other row.
    SelectRow(0);
    DoubleClickRow(0);
    ui::Form* player = ui::FindOpenForm(app::kPlayerWindow);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Text("播放地址"), "a2");

    // Focus again: the keyword is gone and everything is listed.
    apptest::PostClick(player->Find("自绘皮肤_关闭"));
    Pump(50);
    SetFocus(list);
    SetFocus(box());
    Pump(20);
    EXPECT_EQ(apptest::WindowText(box()), "");
    EXPECT_EQ(ListRows().size(), 4u);
}

}  // namespace

namespace {

using jv::flash::test::FakeFlash;

// The program's player over its own mapping of the stored host module, with the fake Flash
// control registered under the control's CLSID (or not).
class PlayerRoad : public CatalogRoad {
protected:
    static void SetUpTestSuite()
    {
        CatalogRoad::SetUpTestSuite();
        CoInitialize(nullptr);  // kept for the process, so the fake control stays loaded
        app::CreatePlayer();
    }
    static void TearDownTestSuite()
    {
        app::DestroyPlayer();
        FakeFlash::Get().Unregister();
    }
    ui::Form* Play(int row)
    {
        Select("工具");
        SelectRow(row);
        DoubleClickRow(row);
        return ui::FindOpenForm(app::kPlayerWindow);
    }
    static HWND At(HWND window, POINT point)
    {
        return ChildWindowFromPointEx(window, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    }
};

TEST_F(PlayerRoad, TheControlGetsItsPlaceColourAndMovie)
{
    ASSERT_HRESULT_SUCCEEDED(FakeFlash::Get().Register());
    Load(kCatalog);
    ui::Form* player = Play(0);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(app::Player->Left(), 0);
    EXPECT_EQ(app::Player->Top(), 26);
    EXPECT_EQ(app::Player->Width(), 1000);
    EXPECT_EQ(app::Player->Height(), 600);
    EXPECT_EQ(app::Player->BackgroundColor(), 0x424242);

    // The form's controls keep the mouse over the control's upper area and two corners.
    HWND window = player->Window();
    HWND cover = player->Find("屏蔽视频广告点击");
    EXPECT_EQ(At(window, {500, 30}), cover);
    EXPECT_EQ(At(window, {10, 547}), cover);
    EXPECT_EQ(At(window, {900, 600}), player->Find("屏蔽视频外链原视频"));
    EXPECT_EQ(At(window, {790, 560}), player->Find("屏蔽视频外链原视频1"));
    HWND host = At(window, {100, 600});
    EXPECT_NE(host, nullptr);
    for (const char* name : {"屏蔽视频广告点击", "屏蔽视频外链原视频", "屏蔽视频外链原视频1", "播放地址"})
        EXPECT_NE(host, player->Find(name)) << name;
    RECT place = apptest::RectInParent(host);
    EXPECT_EQ(place.left, 0);
    EXPECT_EQ(place.top, 26);
    EXPECT_EQ(place.right - place.left, 1000);
    EXPECT_EQ(place.bottom - place.top, 600);

    StartThenClose(player);
    EXPECT_EQ(app::Player->Movie(), "http://127.0.0.1/m/101.swf");

    // Without the control the window still works: the button hides, closing returns.
    ASSERT_HRESULT_SUCCEEDED(FakeFlash::Get().Unregister());
    player = Play(1);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(IsWindowVisible(player->Find("开始播放_超级按钮")));
    StartThenClose(player);
}

}  // namespace
