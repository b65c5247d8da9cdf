// What the windows draw, read back from the real window surfaces: the stored pictures decode at
// their sizes, labels draw over their parent's paint, and image buttons use their six colours.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "assets/resources.h"
#include "tests/app/app_test_support.h"
#include "tests/support/forms_test.h"
#include "tests/support/message_pump.h"
#include "ui/image.h"
#include "ui/runtime.h"

namespace {

using apptest::Pixel;

// Each test gets a freshly loaded main window, and messages are pumped before any test body runs
// so the window has painted before its pixels are read back.
class Rendering : public testsupport::FormsTest {
protected:
    void SetUp() override
    {
        form = app::LoadMainWindow();
        ASSERT_NE(form, nullptr);
        testsupport::Pump(50);
    }
    apptest::ShellRecorder shell;
    ui::Form* form = nullptr;
};

// A plain test without the fixture, so it initializes the toolkit itself before decoding any
// picture.
TEST(Pictures, EveryStoredPictureDecodesAtItsSize)
{
    ui::Initialize();
    struct Case {
        int id, width, height;
    };
    for (Case c : {Case{IDR_LOGO, 16, 16}, Case{IDR_SKIN, 24, 24}, Case{IDR_NAV_HOME, 60, 60},
                   Case{IDR_NAV_MORE, 60, 60}, Case{IDR_PS_MARK, 100, 100}, Case{IDR_TREE_IMAGES, 80, 15},
                   Case{IDR_ACCOUNT, 22, 20}, Case{IDR_PASSWORD, 20, 20}}) {
        SCOPED_TRACE(c.id);
        ui::Picture picture = ui::Picture::FromResource(c.id);
        ASSERT_FALSE(picture.Empty());
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
    }
    // No stored picture has id 9999: loading it must give an empty picture rather than fail.
    EXPECT_TRUE(ui::Picture::FromResource(9999).Empty()) << "a missing picture is empty, not an error";
}

TEST_F(Rendering, LabelsDrawTheirTextOverTheParentsPaint)
{
    HWND header = form->Find("背景1");
    // 标题标签 lies at 27,0 128 x 24 on the maroon header: white text, maroon around it.
    int white = 0, maroon = 0;
    // Scans exactly the label's 128 by 24 rectangle (3072 pixels): maroon must exceed half of them
    // (1536), and more than 50 must be white text.
    for (int y = 0; y < 24; ++y) {
        for (int x = 27; x < 27 + 128; ++x) {
            COLORREF c = Pixel(header, x, y);
            white += c == RGB(255, 255, 255);
            maroon += c == RGB(128, 0, 0);
        }
    }
    EXPECT_GT(white, 50) << "the title's text";
    EXPECT_GT(maroon, 128 * 24 / 2) << "the header shows through";
}

TEST_F(Rendering, PicturesAreDrawnInTheirBoxesAndButtons)
{
    struct Case {
        const char* control;
        COLORREF background;  // what the box would show without its picture
    };
    for (Case c : {Case{"logo", RGB(128, 0, 0)}, Case{"主页", RGB(128, 0, 0)}, Case{"PS教程", RGB(255, 255, 255)}}) {
        SCOPED_TRACE(c.control);
        HWND box = form->Find(c.control);
        RECT rect;
        GetClientRect(box, &rect);
        int other = 0;
        // Samples every second pixel each way, about (width/2)*(height/2) points; for a 60 by 60
        // box that is 900, so more than 45 (one in twenty) must differ from the bare background.
        for (int y = 0; y < rect.bottom; y += 2) {
            for (int x = 0; x < rect.right; x += 2)
                other += Pixel(box, x, y) != c.background;
        }
        EXPECT_GT(other, (rect.right / 2) * (rect.bottom / 2) / 20) << "the picture covers part of the box";
    }
}

TEST_F(Rendering, WorkAreaIsWhiteInsideAMaroonOutline)
{
    HWND work = form->Find("自绘皮肤_窗口背景");
    // Page 0 is selected before any pixel is read.
    form->SelectPage(app::main_controls::kPages, 0);
    // The outline is two pixels thick: column 1 is still maroon while 2,2 is already white.
    for (POINT p : {POINT{0, 0}, POINT{1, 200}, POINT{775, 200}, POINT{400, 384}})
        EXPECT_EQ(Pixel(work, p.x, p.y), RGB(128, 0, 0)) << p.x << "," << p.y;
    for (POINT p : {POINT{2, 2}, POINT{400, 200}, POINT{773, 382}})
        EXPECT_EQ(Pixel(work, p.x, p.y), RGB(255, 255, 255)) << p.x << "," << p.y;
}

TEST_F(Rendering, TitleButtonsTurnPinkOrRedUnderTheMouse)
{
    struct Case {
        const char* button;
        COLORREF hover;
    };
    for (Case c : {Case{"自绘皮肤_帮助", RGB(255, 0, 128)}, Case{"自绘皮肤_关闭1", RGB(255, 0, 0)}}) {
        SCOPED_TRACE(c.button);
        HWND button = form->Find(c.button);
        // Before any hover, the corner pixel shows the header's maroon.
        EXPECT_EQ(Pixel(button, 1, 1), RGB(128, 0, 0));
        RECT rect;
        GetWindowRect(button, &rect);
        // The real cursor is put on the button as well as the move message sent, so both tell the
        // button the pointer is over it.
        SetCursorPos(rect.left + 5, rect.top + 5);
        SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        InvalidateRect(button, nullptr, FALSE);
        EXPECT_EQ(Pixel(button, 1, 1), c.hover);
        // The cursor leaves first, so the leave message finds it off the button and the corner
        // must return to maroon.
        SetCursorPos(0, 0);
        SendMessageW(button, WM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(Pixel(button, 1, 1), RGB(128, 0, 0));
    }
}

}  // namespace
