// The themed look reaches the UI thread's standard controls, present and later ones (message
// box buttons included), and leaves the toolkit's own kinds alone.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <vector>

#include "ui/form.h"
#include "ui/runtime.h"
#include "ui/theme.h"

namespace {

HWND Standard(const wchar_t* cls, DWORD style, HWND parent, int y)
{
    return CreateWindowExW(0, cls, L"OK", WS_CHILD | WS_VISIBLE | style, 10, y, 80, 24, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

ui::FormSpec KindsForm()
{
    using ui::Kind;
    ui::FormSpec form{.name = "Kinds", .width = 400, .height = 300};
    form.controls = {
        {.name = "框", .kind = Kind::FrameBox, .rect = {200, 0, 200, 300}, .background = ui::kWhite},
        {.name = "按钮", .kind = Kind::ImageButton, .parent = "框", .rect = {0, 0, 30, 25}, .text = "×"},
        {.name = "标签", .kind = Kind::Label, .parent = "框", .rect = {0, 30, 60, 20}, .text = "文字"},
        {.name = "图", .kind = Kind::PictureBox, .parent = "框", .rect = {0, 60, 16, 16}},
        {.name = "树", .kind = Kind::TreeView, .parent = "框", .rect = {0, 80, 100, 60}},
        {.name = "列表", .kind = Kind::ReportList, .parent = "框", .rect = {0, 150, 100, 60}},
        {.name = "输入", .kind = Kind::EditBox, .parent = "框", .rect = {0, 220, 100, 24}, .border = true},
    };
    return form;
}

// "#32770" is the standard dialog class that message boxes use. Returning FALSE stops the
// enumeration at the first match and leaves its handle in out.
BOOL CALLBACK FindDialog(HWND window, LPARAM out)
{
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    if (wcscmp(cls, L"#32770") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
}

HWND FindMessageBox()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Walks only the dialog's direct children. The class name is compared without regard to case.
std::vector<HWND> ButtonsOf(HWND dialog)
{
    std::vector<HWND> buttons;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        GetClassNameW(child, cls, 16);
        if (_wcsicmp(cls, L"Button") == 0)
            buttons.push_back(child);
    }
    return buttons;
}

// The message box's buttons are counted by the timer callback rather than after the call, because
// MessageBoxW does not return until the box is closed.
struct BoxProbe {
    int buttons = 0;
    int themed = 0;
};
BoxProbe probe;

// Runs every 50 ms inside the message box's own message loop. Once the box is found it kills its
// timer so the buttons are counted once, then posts IDOK, which closes the box and lets
// MessageBoxW return.
void CALLBACK InspectAndClose(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND box = FindMessageBox();
    if (!box)
        return;  // not up yet: the timer fires again
    KillTimer(nullptr, id);
    for (HWND button : ButtonsOf(box)) {
        ++probe.buttons;
        probe.themed += ui::IsThemed(button);
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST(ThemedLook, ReachesStandardControlsPresentAndLaterButNotTheToolkitKinds)
{
    ui::Initialize();
    ui::Form* form = ui::Form::Load(KindsForm(), {});
    ASSERT_NE(form, nullptr);
    HWND window = form->Window();
    // Made before the switch, so the test shows the themed look reaching controls that already
    // exist and not only later ones.
    HWND before = Standard(L"BUTTON", BS_PUSHBUTTON, window, 10);
    ASSERT_FALSE(ui::IsThemed(before));

    ui::EnableThemedLook(ui::ThemeScheme::Blue);
    EXPECT_EQ(ui::ThemeOutlineColour(), RGB(123, 158, 189));
    EXPECT_TRUE(ui::IsThemed(before)) << "existing push button";
    EXPECT_TRUE(ui::IsThemed(form->Find("输入"))) << "edit boxes are standard controls";
    // The frame and the controls inside it are the toolkit's own kinds. Only the edit box in that
    // frame is a standard control.
    for (const char* name : {"框", "按钮", "标签", "图", "树", "列表"})
        EXPECT_FALSE(ui::IsThemed(form->Find(name))) << name;

    struct Later {
        const wchar_t* cls;
        DWORD style;
    };
    int y = 40;
    for (Later later : {Later{L"BUTTON", BS_PUSHBUTTON}, Later{L"BUTTON", BS_AUTOCHECKBOX},
                        Later{L"BUTTON", BS_AUTORADIOBUTTON}, Later{L"BUTTON", BS_GROUPBOX}, Later{L"EDIT", WS_BORDER},
                        Later{L"COMBOBOX", CBS_DROPDOWNLIST}, Later{UPDOWN_CLASSW, 0}}) {
        HWND control = Standard(later.cls, later.style, window, y);
        y += 30;
        EXPECT_TRUE(ui::IsThemed(control)) << "created after the switch, style " << later.style;
    }
    // An owner-drawn button draws itself, so it is expected to stay unthemed even though it is
    // created after the switch.
    HWND ownerDrawn = Standard(L"BUTTON", BS_OWNERDRAW, window, y);
    EXPECT_FALSE(ui::IsThemed(ownerDrawn));

    // The push button draws its outline in the scheme's colour.
    HWND later = Standard(L"BUTTON", BS_PUSHBUTTON, window, 260);
    // Forces the paint to happen now. Without it, GetPixel could read the window before the
    // outline is drawn. Point (40, 0) is the middle of the 80-pixel button's top edge.
    UpdateWindow(later);
    HDC dc = GetDC(later);
    COLORREF edge = GetPixel(dc, 40, 0);
    ReleaseDC(later, dc);
    EXPECT_EQ(edge, RGB(123, 158, 189));
    DestroyWindow(window);
}

TEST(ThemedLook, ReachesTheButtonsOfLaterMessageBoxes)
{
    ui::Initialize();
    ui::EnableThemedLook(ui::ThemeScheme::Blue);
    probe = {};
    // Has no window, so the system picks the timer id and passes it to the callback. The modal
    // loop inside MessageBoxW dispatches the timer.
    SetTimer(nullptr, 0, 50, &InspectAndClose);
    MessageBoxW(nullptr, L"text", L"title", MB_OKCANCEL | MB_TASKMODAL);
    EXPECT_GE(probe.buttons, 2);
    // Every button found must be themed, and there must be at least the two that MB_OKCANCEL
    // makes.
    EXPECT_EQ(probe.themed, probe.buttons);
}

}  // namespace
