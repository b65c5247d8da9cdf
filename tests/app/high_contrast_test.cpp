// High contrast: with it on, the windows paint in the system's colours (a scheme of this test's,
// standing in for the system's: Wine can neither switch high contrast on nor keep a colour scheme
// to one process); off again, every pixel is the skin's as before.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/login_window.h"
#include "app/main_window.h"
#include "tests/app/app_test_support.h"
#include "tests/support/forms_test.h"
#include "tests/support/message_pump.h"
#include "ui/contrast.h"
#include "ui/runtime.h"

namespace {

using apptest::Pixel;
using testsupport::Pump;

// The test's own scheme. Each colour differs from the skin's dark red RGB(128,0,0) and white, so a
// pixel shows which source painted it.
constexpr COLORREF kWindow = RGB(0, 0, 0);
constexpr COLORREF kWindowText = RGB(255, 255, 255);
constexpr COLORREF kButtonFace = RGB(16, 16, 48);
constexpr COLORREF kButtonText = RGB(255, 255, 0);
constexpr COLORREF kHighlight = RGB(26, 235, 255);
constexpr COLORREF kHotLight = RGB(128, 255, 128);

// Gives the scheme's colour for the seven indices listed, and the real system colour for any other
// index.
COLORREF Scheme(int index)
{
    switch (index) {
    case COLOR_WINDOW:
        return kWindow;
    case COLOR_WINDOWTEXT:
        return kWindowText;
    case COLOR_BTNFACE:
        return kButtonFace;
    case COLOR_BTNTEXT:
        return kButtonText;
    case COLOR_HIGHLIGHT:
        return kHighlight;
    case COLOR_HIGHLIGHTTEXT:
        return RGB(0, 0, 0);
    case COLOR_HOTLIGHT:
        return kHotLight;
    }
    return GetSysColor(index);
}

// The state that AskHighContrast reports once it stands in for ui::highContrastQuery; only
// SwitchHighContrast changes it.
bool highContrastOn = false;

bool AskHighContrast()
{
    return highContrastOn;
}

// What the system does when high contrast is switched: tells every top-level window.
void SwitchHighContrast(bool on)
{
    // The flag is set before the messages go out, so each window that asks during WM_SETTINGCHANGE
    // sees the new state. Pump(20) then lets the resulting repaints run.
    highContrastOn = on;
    for (ui::Form* form : ui::OpenForms())
        SendMessageW(form->Window(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    Pump(20);
}

// How many pixels of a rectangle of the window have the colour, or nearly (text is smoothed).
int Count(HWND window, RECT rect, COLORREF colour)
{
    // Channels within 63 of each other count as alike. For example, pixel 200,200,0 against
    // kButtonText 255,255,0 differs by 55, 55 and 0, so it is counted.
    auto similar = [](int a, int b) { return a - b < 64 && b - a < 64; };
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const COLORREF pixel = Pixel(window, x, y);
            // Adds 1 only when all three channels are alike.
            count += similar(GetRValue(pixel), GetRValue(colour)) && similar(GetGValue(pixel), GetGValue(colour)) &&
                     similar(GetBValue(pixel), GetBValue(colour));
        }
    }
    return count;
}

// Loads MainWindow for each test, with both system queries answered from this file.
class HighContrast : public testsupport::FormsTest {
protected:
    void SetUp() override
    {
        main = app::LoadMainWindow();
        ASSERT_NE(main, nullptr);
        Pump(50);
    }
    void TearDown() override
    {
        // Switching off before the forms are torn down resets the file-wide flag, so the next test
        // starts with high contrast off.
        SwitchHighContrast(false);
        FormsTest::TearDown();
    }
    apptest::ShellRecorder shell;
    // Points the high-contrast query and the system-colour query at this file's flag and scheme.
    jv::Replace<ui::HighContrastQuery> highContrast{ui::highContrastQuery, &AskHighContrast};
    jv::Replace<ui::SystemColourQuery> scheme{ui::systemColourQuery, &Scheme};
    ui::Form* main = nullptr;
};

TEST_F(HighContrast, TheDrawnControlsTakeTheSystemColoursAndGiveThemBack)
{
    HWND header = main->Find("背景1");
    HWND work = main->Find("自绘皮肤_窗口背景");
    HWND help = main->Find("自绘皮肤_帮助");
    HWND home = main->Find("主页");
    HWND footer = main->Find("当前在线人数");
    // Before switching, the header pixel at 300,10 is the skin's dark red.
    EXPECT_EQ(Pixel(header, 300, 10), RGB(128, 0, 0)) << "off: the skin";

    SwitchHighContrast(true);
    EXPECT_TRUE(ui::HighContrast());
    EXPECT_EQ(Pixel(header, 300, 10), kWindow) << "frame box";
    // The title's text lies in the 128 pixels from x = 27, in the top 24 rows. More than 50
    // near-white pixels there show that it is drawn in the window text colour.
    EXPECT_GT(Count(header, {27, 0, 27 + 128, 24}, kWindowText), 50) << "the title's text";
    EXPECT_EQ(Pixel(work, 0, 0), kWindowText) << "the work area's outline";
    EXPECT_EQ(Pixel(work, 400, 200), kWindow);
    EXPECT_EQ(Pixel(help, 1, 1), kButtonFace) << "title-bar button";
    EXPECT_GT(Count(help, {0, 0, 30, 25}, kButtonText), 5) << "its caption";
    // The feature button's caption is in its picture: drawn as text instead.
    EXPECT_EQ(Count(home, {0, 0, 56, 56}, RGB(128, 0, 0)), 0) << "no picture";
    EXPECT_GT(Count(home, {0, 0, 56, 56}, kButtonText), 20);
    EXPECT_GT(Count(footer, {700, 6, 774, 22}, kHotLight), 10) << "the link";
    EXPECT_GT(Count(footer, {8, 6, 138, 26}, kWindowText), 20) << "a label";
    // Under the mouse: the highlight.
    SendMessageW(help, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(Pixel(help, 1, 1), kHighlight);
    // The mouse leaves again so that later pixels show the button's plain face, not its hover
    // state.
    SendMessageW(help, WM_MOUSELEAVE, 0, 0);
    // The tutorial page: tree, list and search box in the window's colours.
    main->SelectPage(app::main_controls::kPages, 2);
    Pump(20);
    HWND tree = main->Find("树型框_教程目录");
    HWND list = main->Find("教程超级列表框");
    EXPECT_EQ(COLORREF(SendMessageW(tree, TVM_GETBKCOLOR, 0, 0)), kWindow);
    EXPECT_EQ(COLORREF(SendMessageW(tree, TVM_GETTEXTCOLOR, 0, 0)), kWindowText);
    EXPECT_EQ(COLORREF(SendMessageW(list, LVM_GETBKCOLOR, 0, 0)), kWindow);
    EXPECT_EQ(COLORREF(SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0)), kWindowText);
    EXPECT_EQ(Pixel(main->Find("编辑框_搜索"), 2, 2), kWindow);

    // Once off again, every control checked above must be back to the skin's colours: the header
    // and outline in dark red, the backgrounds in white and the list text in black.
    SwitchHighContrast(false);
    EXPECT_EQ(Pixel(header, 300, 10), RGB(128, 0, 0));
    EXPECT_EQ(Pixel(work, 0, 0), RGB(128, 0, 0));
    EXPECT_EQ(Pixel(work, 400, 200), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(help, 1, 1), RGB(128, 0, 0));
    EXPECT_EQ(COLORREF(SendMessageW(tree, TVM_GETBKCOLOR, 0, 0)), RGB(255, 255, 255));
    EXPECT_EQ(COLORREF(SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(main->Find("编辑框_搜索"), 2, 2), RGB(255, 255, 255));
}

TEST_F(HighContrast, OffAgainEveryPixelIsAsBefore)
{
    ui::Form* login = ui::Form::Load(app::LoginWindowForm(), app::LoginWindowHandlers());
    ASSERT_NE(login, nullptr);
    for (ui::Form* form : {main, login}) {
        SCOPED_TRACE(form->Name());
        // Each window is compared whole: before, during and after high contrast.
        const std::vector<COLORREF> before = apptest::Snapshot(form->Window());
        SwitchHighContrast(true);
        const std::vector<COLORREF> contrast = apptest::Snapshot(form->Window());
        SwitchHighContrast(false);
        EXPECT_NE(contrast, before) << "high contrast shows";
        EXPECT_TRUE(apptest::Snapshot(form->Window()) == before) << "and goes without a trace";
    }
}

TEST_F(HighContrast, ASettingChangeThatIsNotHighContrastRepaintsNothing)
{
    HWND header = main->Find("背景1");
    Pixel(header, 0, 0);
    SendMessageW(main->Window(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    RECT dirty;
    // SPI_SETWORKAREA is a setting change other than high contrast. An empty update region in both
    // the header and the main window means it invalidated nothing.
    EXPECT_FALSE(GetUpdateRect(header, &dirty, FALSE));
    EXPECT_FALSE(GetUpdateRect(main->Window(), &dirty, FALSE));
}

}  // namespace
