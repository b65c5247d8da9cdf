// The program's windows at the display's DPI: ctest runs this at 96 DPI and, each in a prefix of
// its own, at 120, 144 and 192 DPI (JV_TEST_DPI names the DPI the prefix was made for). Every
// window's size, every control's rectangle and font height follow the layout tables scaled, the
// pictures are the ones drawn for the scale (sharp where the scale was drawn exactly), the header
// buttons answer clicks at their scaled places, and the system's own controls and message box
// scale by themselves. A window told of a new DPI lays itself out again.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/about_window.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/player_window.h"
#include "app/shell_services.h"
#include "assets/resources.h"
#include "tests/app/app_test_support.h"
#include "tests/support/forms_test.h"
#include "tests/support/gui_objects.h"
#include "tests/support/message_pump.h"
#include "ui/dpi_windows.h"
#include "ui/image.h"
#include "ui/runtime.h"

namespace {

using apptest::Pixel;
using apptest::RectInParent;
using testsupport::Pump;

// A table coordinate at dpi, worked out here independently of the toolkit: the nearest pixel,
// halves upwards.
int At(int value, int dpi)
{
    return int(std::floor(value * dpi / 96.0 + 0.5));
}

int ScreenDpi()
{
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

int FontHeight(HWND window)
{
    auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    if (!font || !GetObjectW(font, sizeof logFont, &logFont))
        return 0;
    return logFont.lfHeight;
}

int DefaultGuiFontHeight()
{
    LOGFONTW logFont{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
    return logFont.lfHeight;
}

// The form's window and every control of its table at dpi: size and place, and for the controls
// that draw text, the font's character height.
void CheckForm(ui::Form& form, int dpi)
{
    RECT window;
    GetWindowRect(form.Window(), &window);
    EXPECT_EQ(window.right - window.left, At(form.Layout().width, dpi));
    EXPECT_EQ(window.bottom - window.top, At(form.Layout().height, dpi));
    for (const ui::ControlSpec& row : form.Layout().controls) {
        SCOPED_TRACE(row.name);
        HWND control = form.Find(row.name);
        ASSERT_NE(control, nullptr);
        RECT rect = RectInParent(control);
        EXPECT_EQ(rect.left, At(row.rect.x, dpi));
        EXPECT_EQ(rect.top, At(row.rect.y, dpi));
        EXPECT_EQ(rect.right, At(row.rect.x + row.rect.width, dpi));
        EXPECT_EQ(rect.bottom, At(row.rect.y + row.rect.height, dpi));
        bool drawsText = row.kind == ui::Kind::Label || row.kind == ui::Kind::EditBox ||
                         row.kind == ui::Kind::ReportList || (row.kind == ui::Kind::ImageButton && !row.text.empty());
        if (!drawsText)
            continue;
        // Without a height of its own: the default GUI font, made for the display's DPI.
        int expected = row.font.height > 0 ? -At(row.font.height, dpi)
                                           : int(std::lround(DefaultGuiFontHeight() * dpi / double(ScreenDpi())));
        EXPECT_EQ(FontHeight(control), expected);
    }
}

class Scaled : public testsupport::FormsTest {
protected:
    // JV_TEST_WINDOWS=8.1 or 7: the run-time lookups find what that system has, no per-window DPI
    // (nor a per-monitor one on 7) and no icon scaling of the common controls.
    static void SetUpTestSuite()
    {
        FormsTest::SetUpTestSuite();
        const char* system = std::getenv("JV_TEST_WINDOWS");
        if (!system)
            return;
        ui::NewerSystemFunctions& functions = ui::SystemFunctions();
        functions.getDpiForWindow = nullptr;
        functions.getSystemMetricsForDpi = nullptr;
        functions.loadIconWithScaleDown = nullptr;
        if (std::string(system) == "7")
            functions.getDpiForMonitor = nullptr;
    }
    void SetUp() override
    {
        dpi = ScreenDpi();
        if (const char* expected = std::getenv("JV_TEST_DPI")) {
            ASSERT_EQ(dpi, std::atoi(expected)) << "the prefix's display DPI";
        }
    }
    apptest::ShellRecorder shell;
    int dpi = 96;
};

TEST_F(Scaled, WindowsAndControlsFollowTheTablesScaled)
{
    ui::Form* main = app::LoadMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Dpi(), dpi);
    if (dpi == 144) {
        RECT window;
        GetWindowRect(main->Window(), &window);
        EXPECT_EQ(window.right - window.left, 1164);
        EXPECT_EQ(window.bottom - window.top, 765);
    }
    CheckForm(*main, dpi);
    CheckForm(*ui::Form::Load(app::AboutWindowForm(), app::AboutWindowHandlers()), dpi);
    CheckForm(*ui::Form::Load(app::LoginWindowForm(), app::LoginWindowHandlers()), dpi);
    CheckForm(*ui::Form::Load(app::PlayerWindowForm(), app::PlayerWindowHandlers()), dpi);
}

TEST_F(Scaled, ColumnsOutlineAndTreeImagesScaleWithTheirEdges)
{
    ui::Form* form = app::LoadMainWindow();
    ASSERT_NE(form, nullptr);
    SetWindowPos(form->Window(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // the pixels read lie on screen
    // Columns lie side by side: their edges are scaled, so together they still span the same.
    HWND list = form->Find(app::main_controls::kTutorialList);
    int left = 0;
    for (int i = 0; int width : {40, 333, 80, 80}) {
        EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, i++, 0), At(left + width, dpi) - At(left, dpi));
        left += width;
    }
    HWND tree = form->Find(app::main_controls::kCategoryTree);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0)), &cx,
                          &cy);
    EXPECT_EQ(cx, At(16, dpi));
    EXPECT_EQ(cy, At(15, dpi));
    // The work area's 2-pixel maroon outline, drawn inside its rectangle, is as wide as scaled.
    HWND work = form->Find(app::main_controls::kWorkArea);
    form->SelectPage(app::main_controls::kPages, 0);
    int outline = At(2, dpi);
    EXPECT_EQ(Pixel(work, outline - 1, At(200, dpi)), RGB(128, 0, 0));
    EXPECT_EQ(Pixel(work, outline, At(200, dpi)), RGB(255, 255, 255));
}

TEST_F(Scaled, PicturesAreTheOnesDrawnForTheScale)
{
    struct Case {
        int id, width, height;
    };
    for (Case c :
         {Case{IDR_LOGO, 16, 16}, Case{IDR_SKIN, 24, 24}, Case{IDR_NAV_HOME, 60, 60}, Case{IDR_PS_MARK, 100, 100},
          Case{IDR_TREE_IMAGES, 80, 15}, Case{IDR_ACCOUNT, 22, 20}, Case{IDR_PASSWORD, 20, 20}}) {
        SCOPED_TRACE(c.id);
        ui::Picture picture = ui::Picture::FromResource(c.id, dpi);
        EXPECT_EQ(picture.Width(), At(c.width, dpi));
        EXPECT_EQ(picture.Height(), At(c.height, dpi));
    }
    // The left wall of the house on 主页 stands at x = 20 of its 100 % picture, 30 at 150 %, 40 at
    // 200 %. Drawn for the scale, the pixel before it is maroon and the one on it white; the 100 %
    // picture enlarged would blend the two. The 60-pixel picture is centred in the 56-pixel button.
    if (dpi != 96 && dpi != 144 && dpi != 192)
        GTEST_SKIP() << "no picture is drawn exactly for " << dpi << " DPI";
    ui::Form* form = app::LoadMainWindow();
    ASSERT_NE(form, nullptr);
    SetWindowPos(form->Window(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // the pixels read lie on screen
    HWND button = form->Find(app::main_controls::kHomeButton);
    int wall = At(20, dpi) - At(2, dpi);
    for (int row : {24, 26, 28}) {
        EXPECT_EQ(Pixel(button, wall - 1, At(row, dpi)), RGB(128, 0, 0)) << row;
        EXPECT_EQ(Pixel(button, wall, At(row, dpi)), RGB(255, 255, 255)) << row;
    }
}

struct IconImage {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;  // top row first, as RGB()
};

IconImage ReadIcon(HICON icon)
{
    IconImage image;
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return image;
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    image.width = bitmap.bmWidth;
    image.height = bitmap.bmHeight;
    BITMAPINFO format{};
    format.bmiHeader = {sizeof format.bmiHeader, bitmap.bmWidth, -bitmap.bmHeight, 1, 32, BI_RGB};
    std::vector<DWORD> bits(size_t(bitmap.bmWidth) * size_t(bitmap.bmHeight));
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, info.hbmColor, 0, UINT(bitmap.bmHeight), bits.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (DWORD bgra : bits)
        image.pixels.push_back(RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return image;
}

// The window's icons come at the sizes the system shows them at the DPI, each from the icon's
// own image of that size where it has one: the small one is not the large one squeezed.
TEST_F(Scaled, TheWindowsIconsHaveTheSizesOfItsDpi)
{
    ui::Form* form = app::LoadMainWindow();
    ASSERT_NE(form, nullptr);
    auto icon = [&](WPARAM which) {
        return ReadIcon(reinterpret_cast<HICON>(SendMessageW(form->Window(), WM_GETICON, which, 0)));
    };
    IconImage big = icon(ICON_BIG), small = icon(ICON_SMALL);
    EXPECT_EQ(big.width, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(small.width, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(small.height, GetSystemMetrics(SM_CYSMICON));
    if (dpi == 96 && small.width == 16) {
        // The 16-pixel image is pixel art: an eye's black pupil beside its white, unblended.
        EXPECT_EQ(small.pixels[7 * 16 + 3], RGB(255, 255, 255));
        EXPECT_EQ(small.pixels[7 * 16 + 4], RGB(0, 0, 0));
    }
}

// Clicks on the header at the table's places scaled, with the point routed the way real mouse
// input is: the window under the point takes it.
TEST_F(Scaled, HeaderButtonsAnswerAtTheirScaledPlaces)
{
    ui::Form* form = app::LoadMainWindow();
    ASSERT_NE(form, nullptr);
    HWND window = form->Window();
    struct Case {
        const char* button;
        int x, y;  // the button's middle in the table, relative to the window
        int page;  // the page it selects; -1: the coming-soon notice
    };
    for (Case c :
         {Case{"主页", 15 + 28, 30 + 28, 0}, Case{"资源下载", 190 + 28, 58, 3}, Case{"一键手绘", 275 + 28, 58, -1},
          Case{"在线求助", 615 + 28, 58, 5}, Case{"更多应用", 700 + 28, 58, -1}, Case{"视频教程", 103 + 28, 58, 1},
          Case{"自绘皮肤_皮肤", 648 + 11, 11, -1}}) {
        SCOPED_TRACE(c.button);
        // The screen may be smaller than the window at a high DPI: bring the point onto it.
        POINT point{At(c.x, dpi), At(c.y, dpi)};
        int screenX = GetSystemMetrics(SM_CXSCREEN) / 2, screenY = GetSystemMetrics(SM_CYSCREEN) / 2;
        SetWindowPos(window, nullptr, screenX - point.x, screenY - point.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump(10);
        HWND under = WindowFromPoint({screenX, screenY});
        ASSERT_EQ(under, form->Find(c.button));
        POINT inButton{screenX, screenY};
        ScreenToClient(under, &inButton);
        shell.messages.clear();
        apptest::PostClick(under, inButton.x, inButton.y);
        Pump();
        if (c.page >= 0) {
            EXPECT_EQ(form->CurrentPage(app::main_controls::kPages), c.page);
            EXPECT_TRUE(shell.messages.empty());
        } else {
            EXPECT_EQ(shell.messages.size(), 1u);
        }
    }
}

// The tree, the list and the message box are the system's own: their text and rows grow with
// the DPI without the program's help.
TEST_F(Scaled, SystemControlsAndMessageBoxesScaleByThemselves)
{
    ui::Form* form = app::LoadMainWindow();
    ASSERT_NE(form, nullptr);
    form->SelectPage(app::main_controls::kPages, 2);
    HWND tree = form->Find(app::main_controls::kCategoryTree);
    EXPECT_LE(FontHeight(tree), -At(11, dpi)) << "the tree's own font grows with the DPI";
    EXPECT_GE(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0), At(15, dpi)) << "rows fit the scaled images";
    HWND header =
        reinterpret_cast<HWND>(SendMessageW(form->Find(app::main_controls::kTutorialList), LVM_GETHEADER, 0, 0));
    RECT headerRect{};
    GetClientRect(header, &headerRect);
    EXPECT_GE(headerRect.bottom, At(12, dpi) + At(4, dpi)) << "the column headers fit the scaled font";

    // The coming-soon notice through the system's message box, read while it is up.
    int textHeight = 0;
    SIZE buttonSize{};
    apptest::RunSoon(200, [&] {
        HWND box = FindWindowW(L"#32770", nullptr);
        if (!box)
            return;
        if (HWND text = GetDlgItem(box, 0xFFFF)) {
            HDC dc = GetDC(text);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(text, WM_GETFONT, 0, 0)));
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            textHeight = metrics.tmHeight;
            SelectObject(dc, old);
            ReleaseDC(text, dc);
        }
        RECT ok{};
        GetWindowRect(GetDlgItem(box, IDOK), &ok);
        buttonSize = {ok.right - ok.left, ok.bottom - ok.top};
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    app::SystemMessageBox(app::kComingSoonText, app::kComingSoonTitle, MB_OK);
    EXPECT_GE(textHeight, At(12, dpi)) << "the box's text grows with the DPI";
    EXPECT_GE(buttonSize.cy, At(20, dpi)) << "and so do its buttons";
}

// WM_DPICHANGED (the window moved to a display of another DPI; Wine never sends it by itself):
// the window takes the suggested rectangle and lays out every control again, and coming back
// restores the first layout exactly.
TEST_F(Scaled, ANewDpiLaysTheWindowOutAgain)
{
    ui::Form* form = app::LoadMainWindow();
    ASSERT_NE(form, nullptr);
    form->SelectPage(app::main_controls::kPages, 2);
    for (int next : {dpi == 144 ? 192 : 144, 120, dpi}) {
        SCOPED_TRACE(next);
        RECT suggested{10, 20, 10 + At(776, next), 20 + At(510, next)};
        SendMessageW(form->Window(), WM_DPICHANGED, MAKEWPARAM(next, next), reinterpret_cast<LPARAM>(&suggested));
        EXPECT_EQ(form->Dpi(), next);
        RECT window, work;
        GetWindowRect(form->Window(), &window);
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        if (At(776, next) <= work.right - work.left && At(510, next) <= work.bottom - work.top) {
            EXPECT_EQ(window.left, 10);
            EXPECT_EQ(window.top, 20);
        } else {
            // Larger than the work area: its top-right corner stays on it.
            EXPECT_LE(window.right, work.right);
            EXPECT_GE(window.top, work.top);
        }
        CheckForm(*form, next);
        HWND list = form->Find(app::main_controls::kTutorialList);
        EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), At(373, next) - At(40, next));
    }
}

// A window going back and forth between two DPIs makes its fonts, pictures, icons and image lists
// again each time and lets the old ones go: after the first round trip, which fills the caches
// for both DPIs, the process holds no more GDI or USER objects however many rounds follow. Every
// round makes and drops the same objects, so a leak shows as one object or more per round: thirty
// rounds show it as plainly as hundreds.
TEST_F(Scaled, DpiRoundTripsLeaveTheGuiObjectsFlat)
{
    ui::Form* form = app::LoadMainWindow();
    ASSERT_NE(form, nullptr);
    form->SelectPage(app::main_controls::kPages, 2);  // the tree with its image list, the list
    const int other = dpi == 144 ? 192 : 144;
    const auto roundTrip = [&] {
        for (int next : {other, dpi}) {
            RECT suggested{0, 0, At(776, next), At(510, next)};
            SendMessageW(form->Window(), WM_DPICHANGED, MAKEWPARAM(next, next), reinterpret_cast<LPARAM>(&suggested));
        }
        Pump(0);
    };
    roundTrip();
    const testsupport::GuiObjects first = testsupport::CountGuiObjects();
    for (int round = 2; round <= 30; ++round)
        roundTrip();
    const testsupport::GuiObjects last = testsupport::CountGuiObjects();
    EXPECT_LE(last.gdi, first.gdi) << (first.fromSystem ? "GDI objects" : "GDI objects by handle index");
    EXPECT_LE(last.user, first.user) << (first.fromSystem ? "USER objects" : "windows");
}

}  // namespace
