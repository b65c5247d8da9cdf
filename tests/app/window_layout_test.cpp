// Every control of the three windows sits where the layout tables put it, with its kind, text
// and visibility, checked on the real Win32 windows.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/about_window.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "automation/code_page.h"
#include "tests/app/app_test_support.h"
#include "tests/support/message_pump.h"
#include "ui/runtime.h"

namespace {

using apptest::RectInParent;
using apptest::WindowText;

struct Expected {
    const char* name;
    const char* kind;    // window class, "ImageButton" for an owner-drawn button
    const char* parent;  // "" for the window itself
    RECT rect;           // left, top, right, bottom in the parent
    const char* text;
    bool visible;  // as shown right after opening
};

std::string KindOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    std::wstring cls(name);
    if (_wcsicmp(name, L"Button") == 0 && (GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW)
        return "ImageButton";
    return std::string(cls.begin(), cls.end());
}

RECT R(int x, int y, int w, int h)
{
    return {x, y, x + w, y + h};
}

void CheckLayout(const ui::Form& form, const std::vector<Expected>& table)
{
    EXPECT_EQ(form.Layout().controls.size(), table.size()) << "controls in the form";
    for (const Expected& row : table) {
        SCOPED_TRACE(row.name);
        HWND window = form.Find(row.name);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(KindOf(window), row.kind);
        HWND parent = *row.parent ? form.Find(row.parent) : form.Window();
        EXPECT_EQ(GetParent(window), parent);
        RECT rect = RectInParent(window);
        EXPECT_EQ(rect.left, row.rect.left);
        EXPECT_EQ(rect.top, row.rect.top);
        EXPECT_EQ(rect.right, row.rect.right);
        EXPECT_EQ(rect.bottom, row.rect.bottom);
        EXPECT_EQ(WindowText(window), row.text);
        EXPECT_EQ(IsWindowVisible(window) != FALSE, row.visible);
    }
}

class Windows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::Initialize(); }
    void TearDown() override
    {
        for (ui::Form* form : ui::OpenForms())
            DestroyWindow(form->Window());
        testsupport::Pump(10);
    }
    apptest::ShellRecorder shell;
};

TEST_F(Windows, MainWindowLayout)
{
    ui::Form* form = app::LoadMainWindow();
    ASSERT_NE(form, nullptr);
    RECT window;
    GetWindowRect(form->Window(), &window);
    EXPECT_EQ(window.right - window.left, 776);
    EXPECT_EQ(window.bottom - window.top, 510);
    EXPECT_EQ(window.left, (GetSystemMetrics(SM_CXSCREEN) - 776) / 2);
    EXPECT_EQ(window.top, (GetSystemMetrics(SM_CYSCREEN) - 510) / 2);
    LONG style = GetWindowLongW(form->Window(), GWL_STYLE);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX));
    EXPECT_TRUE(GetWindowLongW(form->Window(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_FALSE(GetWindowLongW(form->Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(WindowText(form->Window()), "");
    EXPECT_EQ(form->CurrentPage(app::main_controls::kPages), 1);

    const char* b = "背景1";
    const char* p = app::main_controls::kPages;
    const char* f = "当前在线人数";
    CheckLayout(*form, {
                           {"背景1", "JvFrameBox", "", R(0, 0, 776, 96), "", true},
                           {"logo", "JvPicture", b, R(4, 4, 16, 16), "", true},
                           {"标题标签", "JvLabel", b, R(27, 0, 128, 24), "JorvaneBeta", true},
                           {"自绘皮肤_皮肤", "ImageButton", b, R(648, 0, 22, 22), "", true},
                           {"自绘皮肤_帮助", "ImageButton", b, R(679, 0, 30, 25), "?", true},
                           {"自绘皮肤_最小化1", "ImageButton", b, R(711, 0, 30, 25), "—", true},
                           {"自绘皮肤_关闭1", "ImageButton", b, R(741, 0, 30, 25), "×", true},
                           {"主页", "ImageButton", b, R(15, 30, 56, 56), "", true},
                           {"视频教程", "ImageButton", b, R(103, 30, 56, 56), "", true},
                           {"资源下载", "ImageButton", b, R(190, 30, 56, 56), "", true},
                           {"一键手绘", "ImageButton", b, R(275, 30, 56, 56), "", true},
                           {"作品欣赏", "ImageButton", b, R(360, 30, 56, 56), "", true},
                           {"共享周边", "ImageButton", b, R(445, 30, 56, 56), "", true},
                           {"直播间", "ImageButton", b, R(530, 30, 56, 56), "", true},
                           {"在线求助", "ImageButton", b, R(615, 30, 56, 56), "", true},
                           {"更多应用", "ImageButton", b, R(700, 30, 56, 56), "", true},
                           {"自绘皮肤_登陆", "ImageButton", "", R(593, 0, 48, 25), "登 陆", false},
                           {"自绘皮肤_窗口背景", "JvFrameBox", "", R(0, 96, 776, 385), "", true},
                           {"选择夹1", "JvPages", "自绘皮肤_窗口背景", R(2, 2, 771, 380), "", true},
                           {"PS教程", "ImageButton", p, R(14, 14, 100, 100), "", true},
                           {"树型框_教程目录", "SysTreeView32", p, R(1, 2, 220, 355), "", false},
                           {"搜索", "JvFrameBox", p, R(1, 357, 220, 23), "", false},
                           {"编辑框_搜索", "Edit", "搜索", R(1, 1, 218, 21), "请输入搜索关键字", false},
                           {"教程超级列表框", "SysListView32", p, R(222, 2, 550, 380), "", false},
                           {"屏蔽列表头标签", "JvLabel", p, R(222, -2, 550, 25), "", false},
                           {"PS资源", "ImageButton", p, R(14, 14, 100, 100), "", false},
                           {"PS作品", "ImageButton", p, R(14, 14, 100, 100), "", false},
                           {"PS求助", "ImageButton", p, R(14, 14, 100, 100), "", false},
                           {"当前在线人数", "JvFrameBox", "", R(0, 480, 777, 32), "", true},
                           {"透明标签1", "JvLabel", f, R(8, 6, 130, 20), "当前在线人数：统计中...", true},
                           {"当前版本", "JvLabel", f, R(606, 6, 59, 20), "当前版本：", true},
                           {"版本号标签", "JvLabel", f, R(667, 6, 29, 20), "Beta", true},
                           {"检测最新版本", "JvLabel", f, R(700, 6, 74, 16), "检测最新版本", true},
                       });
}

void CheckWindow(const ui::Form& form, int width, int height)
{
    RECT window;
    GetWindowRect(form.Window(), &window);
    EXPECT_EQ(window.right - window.left, width);
    EXPECT_EQ(window.bottom - window.top, height);
    EXPECT_EQ(window.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(window.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    EXPECT_FALSE(GetWindowLongW(form.Window(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX));
    EXPECT_TRUE(GetWindowLongW(form.Window(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(WindowText(form.Window()), "");
}

TEST_F(Windows, AboutWindowLayout)
{
    ui::Form* form = ui::Form::Load(app::AboutWindowForm(), app::AboutWindowHandlers());
    ASSERT_NE(form, nullptr);
    CheckWindow(*form, 380, 250);
    const char* f = "外形框1";
    CheckLayout(
        *form,
        {
            {"外形框1", "JvFrameBox", "", R(0, 0, 380, 250), "", true},
            {"透明标签1", "JvLabel", f, R(8, 3, 60, 24), "关于我们", true},
            {"超级按钮1", "ImageButton", f, R(345, 0, 30, 25), "×", true},
            {"软件介绍", "JvLabel", f, R(10, 40, 350, 120), app::AboutWindowForm().controls[3].text.c_str(), true},
            {"版本说明", "JvLabel", f, R(10, 170, 350, 24), "Jorvane版本：Bate（目前已是最新版本）", true},
            {"版权说明", "JvLabel", f, R(10, 194, 350, 24), "版权所有：Jorvane论坛，保留所有权利", true},
            {"特别鸣谢", "JvLabel", f, R(10, 218, 350, 24), "特别鸣谢：Jorvane论坛（国内领先免费自学才成论坛）", true},
        });
    // One paragraph, indented by two ideographic spaces, lines separated by an empty line.
    std::string intro = WindowText(form->Find("软件介绍"));
    EXPECT_EQ(intro.rfind("　　", 0), 0u);
    EXPECT_NE(intro.find("\r\n\r\n"), std::string::npos);
    EXPECT_NE(intro.find("Photoshop"), std::string::npos);
}

TEST_F(Windows, LoginWindowLayout)
{
    ui::Form* form = ui::Form::Load(app::LoginWindowForm(), app::LoginWindowHandlers());
    ASSERT_NE(form, nullptr);
    CheckWindow(*form, 344, 192);
    const char* b = "背景2";
    CheckLayout(*form, {
                           {"背景2", "JvFrameBox", "", R(0, -8, 344, 256), "", true},
                           {"图片框1", "JvPicture", b, R(5, 13, 16, 16), "", true},
                           {"透明标签4", "JvLabel", b, R(28, 9, 116, 24), "登陆Jorvane", true},
                           {"自绘皮肤_关闭1", "ImageButton", b, R(310, 8, 30, 25), "×", true},
                           {"透明标签1", "JvLabel", b, R(26, 56, 40, 24), "账 号 ：", true},
                           {"图片框2", "JvPicture", b, R(61, 61, 22, 20), "", true},
                           {"编辑框1", "Edit", b, R(88, 56, 160, 24), "", true},
                           {"透明标签3", "JvLabel", b, R(256, 56, 72, 24), "忘记密码?", true},
                           {"透明标签2", "JvLabel", b, R(26, 103, 40, 24), "密 码 ：", true},
                           {"图片框3", "JvPicture", b, R(62, 106, 20, 20), "", true},
                           {"编辑框2", "Edit", b, R(88, 103, 160, 24), "", true},
                           {"透明标签5", "JvLabel", b, R(258, 104, 72, 24), "申请账号", true},
                           {"按钮背景5", "ImageButton", b, R(34, 149, 118, 29), "登 陆", true},
                           {"按钮背景1", "ImageButton", b, R(199, 149, 118, 29), "退 出", true},
                       });
    EXPECT_EQ(SendMessageW(form->Find("编辑框1"), EM_GETPASSWORDCHAR, 0, 0), 0);
    EXPECT_EQ(SendMessageW(form->Find("编辑框2"), EM_GETPASSWORDCHAR, 0, 0), L'*');
    EXPECT_FALSE(GetWindowLongW(form->Find("编辑框1"), GWL_STYLE) & WS_BORDER);
}

// Tool tips are registered with the form's tool tip control, by button.
std::string ToolTipOf(HWND owner, HWND control)
{
    HWND tips = nullptr;
    while ((tips = FindWindowExW(nullptr, tips, TOOLTIPS_CLASSW, nullptr)))
        if (GetWindow(tips, GW_OWNER) == owner)
            break;
    if (!tips)
        return "<no tool tip control>";
    wchar_t buffer[128] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = buffer;
    SendMessageW(tips, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
    return jv::Narrow(buffer);
}

TEST_F(Windows, MainWindowToolTipsAndStyles)
{
    ui::Form* form = app::LoadMainWindow();
    ASSERT_NE(form, nullptr);
    HWND window = form->Window();
    struct Tip {
        const char* control;
        const char* tip;
    };
    for (Tip t : {Tip{"自绘皮肤_帮助", "帮助"}, Tip{"自绘皮肤_最小化1", "最小化"}, Tip{"自绘皮肤_关闭1", "关闭程序"},
                  Tip{"自绘皮肤_登陆", "登陆软件"}, Tip{"主页", ""}, Tip{"PS教程", ""}})
        EXPECT_EQ(ToolTipOf(window, form->Find(t.control)), t.tip) << t.control;

    HWND tree = form->Find("树型框_教程目录");
    LONG treeStyle = GetWindowLongW(tree, GWL_STYLE);
    EXPECT_EQ(treeStyle & (TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT),
              TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    EXPECT_FALSE(treeStyle & (TVS_EDITLABELS | TVS_CHECKBOXES | WS_BORDER));
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
    ASSERT_NE(images, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 15);

    HWND list = form->Find("教程超级列表框");
    LONG listStyle = GetWindowLongW(list, GWL_STYLE);
    EXPECT_EQ(listStyle & (LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER),
              LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER);
    EXPECT_FALSE(listStyle & WS_BORDER);
    DWORD extended = DWORD(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(extended & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), DWORD(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    const char* titles[] = {"序号", "教程名字", "教程来源", "独立代号"};
    const int widths[] = {40, 333, 80, 80};
    for (int i = 0; i < 4; ++i) {
        wchar_t buffer[32] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = buffer;
        column.cchTextMax = 32;
        ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column)));
        EXPECT_EQ(jv::Narrow(buffer), titles[i]);
        EXPECT_EQ(column.cx, widths[i]);
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
    }

    HWND search = form->Find("编辑框_搜索");
    EXPECT_TRUE(GetWindowLongW(search, GWL_STYLE) & ES_CENTER);
    EXPECT_FALSE(GetWindowLongW(search, GWL_STYLE) & WS_BORDER);
}

}  // namespace
