// MainWindow's handlers driven by real (posted) clicks: pages, coming-soon notices, forum
// boards, the modal about and login windows, minimise and close.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/about_window.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/site.h"
#include "tests/app/app_test_support.h"
#include "tests/support/forms_test.h"
#include "tests/support/message_pump.h"
#include "ui/runtime.h"
#include "ui/theme.h"

namespace {

using apptest::PostClick;
using testsupport::Pump;

// The controls each page shows (direct children of the page container).
const std::map<int, std::set<std::string>> kPageControls = {
    {0, {}},         {1, {"PS教程"}}, {2, {"树型框_教程目录", "搜索", "教程超级列表框", "屏蔽列表头标签"}},
    {3, {"PS资源"}}, {4, {"PS作品"}}, {5, {"PS求助"}},
};

// Each test gets a freshly loaded main window; form and window are used until FormsTest tears
// down.
class MainWindowTest : public testsupport::FormsTest {
protected:
    void SetUp() override
    {
        form = app::LoadMainWindow();
        ASSERT_NE(form, nullptr);
        window = form->Window();
    }
    // The ASSERT returns from Click only; pumping after the post lets the handler run before the
    // caller checks.
    void Click(const char* control)
    {
        HWND target = form->Find(control);
        ASSERT_NE(target, nullptr) << control;
        PostClick(target);
        Pump();
    }
    // Exactly the controls of `page` are visible among the page container's children.
    void ExpectOnlyPage(int page)
    {
        // Only controls whose layout parent is the page container count, and they are compared by
        // name with kPageControls, so an extra visible control fails as surely as a missing one.
        EXPECT_EQ(form->CurrentPage(app::main_controls::kPages), page);
        HWND pages = form->Find(app::main_controls::kPages);
        std::set<std::string> visible;
        // The tree's load strip comes and goes with the catalog load PS教程 starts (tested with the loads).
        for (const ui::ControlSpec& layout : form->Layout().controls) {
            // The catalog status strip is left out because its visibility depends on a catalog
            // load that can still be running.
            if (layout.parent == app::main_controls::kPages && layout.name != app::main_controls::kCatalogStatusStrip &&
                IsWindowVisible(form->Find(layout.name)))
                visible.insert(layout.name);
        }
        EXPECT_EQ(visible, kPageControls.at(page)) << "page " << page;
        EXPECT_TRUE(IsWindowVisible(pages));
    }

    apptest::ShellRecorder shell;
    ui::Form* form = nullptr;
    HWND window = nullptr;
};

TEST_F(MainWindowTest, CreationTurnsOnTheThemedLookAndSelectsPageOne)
{
    EXPECT_TRUE(ui::ThemedLookEnabled());
    ExpectOnlyPage(1);
}

TEST_F(MainWindowTest, HeaderAndPageButtonsSelectTheirPages)
{
    struct Case {
        const char* button;
        int page;
    };
    // 视频教程 first: PS教程 lives on page 1.
    for (Case c : {Case{"主页", 0}, Case{"资源下载", 3}, Case{"作品欣赏", 4}, Case{"在线求助", 5}, Case{"视频教程", 1},
                   Case{"PS教程", 2}, Case{"PS教程", 2}, Case{"主页", 0}}) {
        SCOPED_TRACE(c.button);
        // The second PS教程 case starts on page 2, where that button is hidden, so page 1 is
        // selected first; the click then returns to page 2.
        if (!IsWindowVisible(form->Find(c.button)) && c.page == 2)
            form->SelectPage(app::main_controls::kPages, 1);
        Click(c.button);
        ExpectOnlyPage(c.page);
    }
    // Page buttons neither show a notice nor open an address.
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_TRUE(shell.urls.empty());
}

TEST_F(MainWindowTest, ComingSoonButtonsShowTheNoticeAndKeepThePage)
{
    // Page 3 is selected first, so each notice can be checked to leave page 3 in place.
    Click("资源下载");
    for (const char* button : {"一键手绘", "共享周边", "直播间", "更多应用", "自绘皮肤_皮肤"}) {
        SCOPED_TRACE(button);
        shell.messages.clear();
        Click(button);
        ASSERT_EQ(shell.messages.size(), 1u);
        EXPECT_EQ(shell.messages[0].text, "功能完善中，敬请期待！");
        EXPECT_EQ(shell.messages[0].title, "温馨提示：");
        // MB_TYPEMASK keeps only the button bits, so icon and modality flags do not affect the
        // check.
        EXPECT_EQ(shell.messages[0].flags & MB_TYPEMASK, UINT(MB_OK));
        ExpectOnlyPage(3);
    }
}

TEST_F(MainWindowTest, PageButtonsOpenForumBoards)
{
    struct Case {
        const char* page;
        int number;
        const char* button;
        const char* path;
    };
    // Each page's button opens its own forum board: 43 for resources, 44 for works, 42 for help.
    for (Case c : {Case{"资源下载", 3, "PS资源", "/forum-43-1.html"}, Case{"作品欣赏", 4, "PS作品", "/forum-44-1.html"},
                   Case{"在线求助", 5, "PS求助", "/forum-42-1.html"}}) {
        SCOPED_TRACE(c.button);
        shell.urls.clear();
        Click(c.page);
        Click(c.button);
        ASSERT_EQ(shell.urls.size(), 1u);
        EXPECT_EQ(shell.urls[0], std::string(app::kForumSite) + c.path);
        ExpectOnlyPage(c.number);
    }
}

// Filled in by the timer while the About window's modal loop is running.
struct ModalProbe {
    bool aboutOpen = false;
    bool mainDisabled = false;
};

TEST_F(MainWindowTest, AboutOpensModallyFromHelpAndFromTheFooterLabel)
{
    Click("作品欣赏");
    struct Case {
        const char* opener;
        bool byEsc;
    };
    // The help button and the footer label each open About, which is closed with its button; help
    // is then tried once more, closing with Esc.
    for (Case c : {Case{"自绘皮肤_帮助", false}, Case{"检测最新版本", false}, Case{"自绘皮肤_帮助", true}}) {
        SCOPED_TRACE(c.opener);
        ModalProbe probe;
        // After 100 ms, records whether About is visible and the main window disabled, then closes
        // it; if About never opened, the probe stays false and the expectations fail.
        apptest::RunSoon(100, [&] {
            ui::Form* about = ui::FindOpenForm(app::kAboutWindow);
            probe.aboutOpen = about && IsWindowVisible(about->Window());
            probe.mainDisabled = !IsWindowEnabled(window);
            if (!about)
                return;
            if (c.byEsc)
                PostMessageW(about->Window(), WM_KEYDOWN, VK_ESCAPE, 0);
            else
                PostClick(about->Find("超级按钮1"));
        });
        HWND opener = form->Find(c.opener);
        // The footer label is driven with a bare button press at (3, 3) rather than PostClick.
        if (std::string(c.opener) == "检测最新版本")
            PostMessageW(opener, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        else
            PostClick(opener);
        Pump(400);
        EXPECT_TRUE(probe.aboutOpen);
        EXPECT_TRUE(probe.mainDisabled);
        // Once closed, About is gone, and the main window is enabled again, still exists and is
        // still on page 4.
        EXPECT_EQ(ui::FindOpenForm(app::kAboutWindow), nullptr);
        EXPECT_TRUE(IsWindowEnabled(window));
        EXPECT_TRUE(IsWindow(window));
        ExpectOnlyPage(4);
    }
}

TEST_F(MainWindowTest, LoginWindowKeepsNothingBetweenOpenings)
{
    // Two openings: the second must again find empty fields after the first typed "user" and
    // "secret".
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        // Starts at "-" so that a login window never found fails the empty-field checks.
        std::string account = "-", password = "-";
        bool openAfterLogin = false;
        bool masked = false;
        apptest::RunSoon(100, [&] {
            ui::Form* login = ui::FindOpenForm(app::kLoginWindow);
            if (!login)
                return;
            HWND accountField = login->Find("编辑框1");
            HWND passwordField = login->Find("编辑框2");
            account = apptest::WindowText(accountField);
            password = apptest::WindowText(passwordField);
            masked = SendMessageW(passwordField, EM_GETPASSWORDCHAR, 0, 0) == L'*';
            SetWindowTextW(accountField, L"user");
            SetWindowTextW(passwordField, L"secret");
            // Checks 50 ms after the 按钮背景5 click that the same login window is still open, then
            // closes it with 按钮背景1.
            apptest::RunSoon(50, [login, &openAfterLogin] {
                openAfterLogin = ui::FindOpenForm(app::kLoginWindow) == login;
                PostClick(login->Find("按钮背景1"));
            });
            PostClick(login->Find("按钮背景5"));
        });
        // The opener is hidden; a click still reaches it.
        PostClick(form->Find("自绘皮肤_登陆"));
        Pump(500);
        EXPECT_EQ(account, "");
        EXPECT_EQ(password, "");
        EXPECT_TRUE(masked);
        EXPECT_TRUE(openAfterLogin) << "the login button does nothing";
        EXPECT_EQ(ui::FindOpenForm(app::kLoginWindow), nullptr);
        EXPECT_TRUE(IsWindowEnabled(window));
    }
}

TEST_F(MainWindowTest, MinimiseAndClose)
{
    Click("自绘皮肤_最小化1");
    EXPECT_TRUE(IsIconic(window));
    EXPECT_TRUE(IsWindow(window));
    // Restored before closing so the close button is clicked on a normal window.
    ShowWindow(window, SW_RESTORE);
    Click("自绘皮肤_关闭1");
    // Closing asks the shell to end with code 0, which the recorder keeps instead of exiting.
    EXPECT_EQ(shell.endCodes, std::vector<int>{0});
}

// Press on a control at (5, 5), move by (30, 20), release: how far did MainWindow move?
POINT DragOn(HWND target, HWND window)
{
    // All three messages go to the target in its client coordinates and are pumped together; a
    // dragging control moves the window by exactly (30, 20), any other by (0, 0).
    RECT before, after;
    GetWindowRect(window, &before);
    PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(target, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(35, 25));
    PostMessageW(target, WM_LBUTTONUP, 0, MAKELPARAM(35, 25));
    Pump();
    GetWindowRect(window, &after);
    return {after.left - before.left, after.top - before.top};
}

TEST_F(MainWindowTest, DraggingOnFramesAndTheLogoMovesTheWindowOnLabelsButtonsAndTheListNot)
{
    // Page 2 makes the list and its header cover visible for the drag cases.
    form->SelectPage(app::main_controls::kPages, 2);
    struct Case {
        const char* control;
        bool moves;
    };
    for (Case c : {Case{"背景1", true}, Case{"当前在线人数", true}, Case{"logo", true}, Case{"自绘皮肤_窗口背景", true},
                   Case{"标题标签", false}, Case{"透明标签1", false}, Case{"主页", false},
                   Case{"自绘皮肤_关闭1", false}, Case{"教程超级列表框", false}, Case{"屏蔽列表头标签", false}}) {
        SCOPED_TRACE(c.control);
        POINT moved = DragOn(form->Find(c.control), window);
        EXPECT_EQ(moved.x, c.moves ? 30 : 0);
        EXPECT_EQ(moved.y, c.moves ? 20 : 0);
    }
    // No drag may end the program.
    EXPECT_TRUE(shell.endCodes.empty());
}

TEST_F(MainWindowTest, TheHeaderCoverTakesTheMouseOverTheListHeader)
{
    form->SelectPage(app::main_controls::kPages, 2);
    HWND list = form->Find("教程超级列表框");
    HWND cover = form->Find("屏蔽列表头标签");
    HWND pages = form->Find(app::main_controls::kPages);
    // WindowFromPoint routes real mouse input, so the cover must win there too.
    for (POINT inPages : {POINT{230, 8}, POINT{600, 15}, POINT{771 - 5, 20}}) {
        EXPECT_EQ(ChildWindowFromPointEx(pages, inPages, CWP_SKIPINVISIBLE), cover);
        POINT onScreen = inPages;
        ClientToScreen(pages, &onScreen);
        EXPECT_EQ(WindowFromPoint(onScreen), cover);
    }
    // Below the header, at (300, 100), the list itself is hit, by both the child search and the
    // screen-point search.
    EXPECT_EQ(ChildWindowFromPointEx(pages, POINT{300, 100}, CWP_SKIPINVISIBLE), list);
    POINT inRows{300, 100};
    ClientToScreen(pages, &inRows);
    EXPECT_EQ(WindowFromPoint(inRows), list);
}

TEST_F(MainWindowTest, EscOnMainWindowDestroysIt)
{
    // Esc posted to a header button, not to the window itself, still destroys the main window.
    PostMessageW(form->Find("主页"), WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
