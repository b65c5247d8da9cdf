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
#include "app_test_support.h"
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
    bool visible;        // as shown right after opening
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
    EXPECT_EQ(form.Spec().controls.size(), table.size()) << "controls in the form";
    for (const Expected& row : table) {
        SCOPED_TRACE(row.name);
        HWND window = ui::FindControl(form, row.name);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(KindOf(window), row.kind);
        HWND parent = *row.parent ? ui::FindControl(form, row.parent) : form.Window();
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
        apptest::Pump(10);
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
    EXPECT_EQ(form->CurrentPage(app::kPages), 1);

    const char* b = "背景1";
    const char* p = app::kPages;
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

}  // namespace
