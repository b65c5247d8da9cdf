// Every control of the four windows sits where the layout tables put it, with its kind, text,
// visibility, font and colours, checked on the real Win32 windows: fonts through WM_GETFONT,
// colours through what the controls draw on screen, what they answer the colour requests with,
// and (for the image buttons' six colours) their own drawing of each state.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/about_window.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/player_window.h"
#include "tests/support/forms_test.h"
#include "text/code_page.h"
#include "tests/app/app_test_support.h"
#include "tests/support/message_pump.h"
#include "ui/runtime.h"

namespace {

using apptest::RectInParent;
using apptest::WindowText;

// A font as the layout tables give it.
struct Font {
    int height = -1;  // character height in pixels; 0: the system's default GUI font; -1: no text shown
    bool bold = false;
    bool underline = false;
};
// kNoText's height of -1 makes CheckLook skip the font check; kGuiFont's 0 compares against the
// stock default GUI font.
constexpr Font kNoText{};
constexpr Font kGuiFont{0};
// F(14, kBold) is a 14-pixel bold font; kBold and kUnderlined only name the positional flags.
constexpr Font F(int height, bool bold = false, bool underline = false)
{
    return {height, bold, underline};
}
constexpr bool kBold = true;
constexpr bool kUnderlined = true;

// Picks the branch of CheckLook that checks colours; None checks the font alone.
enum class Paint { None, Frame, Label, Button, Field, List, Tree };

// How a control looks: its font, and its colours as its kind has them (a frame's background, a
// label's text, an image button's six, an edit box's, list's or tree's text and background).
struct Look {
    // Each paint kind reads only some fields: Frame uses back, Label uses text, Field, List and
    // Tree use text and back, and Button uses all six.
    Paint paint = Paint::None;
    Font font = kNoText;
    COLORREF text = 0, back = 0;
    COLORREF hoverText = 0, hoverBack = 0;
    COLORREF focusText = 0, focusBack = 0;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kMaroon = RGB(128, 0, 0);
constexpr COLORREF kLightGrey = RGB(236, 236, 236);

Look Frame(COLORREF back)
{
    return {Paint::Frame, kNoText, 0, back};
}
Look Text(COLORREF colour, Font font)
{
    return {Paint::Label, font, colour};
}
Look Button(Font font, COLORREF text, COLORREF back, COLORREF hoverText, COLORREF hoverBack, COLORREF focusText,
            COLORREF focusBack)
{
    return {Paint::Button, font, text, back, hoverText, hoverBack, focusText, focusBack};
}
// A captioned title-bar button: light grey on maroon, white on `hover` under the mouse.
Look Title(Font font, COLORREF hover)
{
    // The focused state repeats the normal colours; only the hover state differs.
    return Button(font, kLightGrey, kMaroon, kWhite, hover, kLightGrey, kMaroon);
}
// A button showing a picture, every colour the same.
Look Pictured(COLORREF all)
{
    // With kNoText the font check is skipped, and a button without a caption gets only its
    // background pixel compared in each state.
    return Button(kNoText, all, all, all, all, all, all);
}
Look SystemColoured(Font font)
{
    // System colours are read at call time, so the expectation follows the current colour scheme;
    // only the hover background differs, taking COLOR_3DLIGHT.
    const COLORREF text = GetSysColor(COLOR_BTNTEXT), face = GetSysColor(COLOR_BTNFACE);
    return Button(font, text, face, text, GetSysColor(COLOR_3DLIGHT), text, face);
}
Look Field(Font font, COLORREF text, COLORREF back)
{
    return {Paint::Field, font, text, back};
}
Look Rows(Font font, COLORREF text, COLORREF back)
{
    return {Paint::List, font, text, back};
}
Look Nodes(COLORREF text, COLORREF back)
{
    return {Paint::Tree, kNoText, text, back};
}

// One row of a layout table: CheckLayout compares kind, parent, rectangle, text and visibility,
// and CheckLooks then checks look.
struct Expected {
    const char* name;
    const char* kind;    // window class, "ImageButton" for an owner-drawn button
    const char* parent;  // "" for the window itself
    RECT rect;           // left, top, right, bottom in the parent
    const char* text;
    bool visible;  // as shown right after opening
    Look look;
};

// An owner-drawn Button is reported as "ImageButton"; any other class name is returned as is, each
// wide character narrowed to a char.
std::string KindOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    std::wstring cls(name);
    if (_wcsicmp(name, L"Button") == 0 && (GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW)
        return "ImageButton";
    return std::string(cls.begin(), cls.end());
}

// Tables give position and size, while RECT holds right and bottom: R(4, 4, 16, 16) is {4, 4, 20,
// 20}.
RECT R(int x, int y, int w, int h)
{
    return {x, y, x + w, y + h};
}

// 32-bit pixels in a memory DC: a control draws into it, or a window's client area is read back
// into it as it is on screen.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height)
    {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        // A negative height makes the DIB top-down, so row 0 of bits_ is the top row and At can
        // index bits_[y * width_ + x].
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        // The previous bitmap is kept so the destructor can select it back before deleting this
        // one.
        old_ = SelectObject(dc_, bitmap_);
    }
    // The client area of a window as it is on screen.
    static Canvas Of(HWND window)
    {
        RECT client;
        GetClientRect(window, &client);
        // A client rectangle starts at 0,0, so right and bottom are the width and height.
        Canvas canvas(client.right, client.bottom);
        HDC screen = GetDC(window);
        BitBlt(canvas.dc_, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
        ReleaseDC(window, screen);
        // Flushes pending GDI work so that reading bits_ directly sees the copied pixels.
        GdiFlush();
        return canvas;
    }
    // Of returns by value and copying is deleted, so moves are needed; nulling dc_ makes the
    // moved-from destructor do nothing.
    Canvas(Canvas&& other) noexcept
        : width_(other.width_), height_(other.height_), dc_(other.dc_), bitmap_(other.bitmap_), old_(other.old_),
          bits_(other.bits_)
    {
        other.dc_ = nullptr;
        other.bitmap_ = nullptr;
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas()
    {
        if (!dc_)
            return;
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }

    HDC Dc() const { return dc_; }
    COLORREF At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || !bits_)
            return CLR_INVALID;
        // Rows of 32-bit pixels are always DWORD-aligned, so there is no padding between rows.
        const DWORD pixel = bits_[y * width_ + x];
        // A 32-bit BI_RGB pixel holds red in bits 16 to 23 and blue in the low byte, the reverse
        // of COLORREF, hence the unpacking.
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
    // The pixel of the rectangle that differs most from the background: the core of whatever is
    // drawn there (CLR_INVALID when nothing is).
    COLORREF Ink(const RECT& rect, COLORREF background) const
    {
        // Distance is the sum of channel differences; for example, white over maroon (128,0,0) is
        // 127 + 255 + 255 = 637. Because only a strictly greater distance replaces the result, a
        // rectangle that is all background returns CLR_INVALID, and a tie keeps the first pixel
        // found, scanning rows from the top.
        COLORREF ink = CLR_INVALID;
        int farthest = 0;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                const COLORREF c = At(x, y);
                const int distance = std::abs(GetRValue(c) - GetRValue(background)) +
                                     std::abs(GetGValue(c) - GetGValue(background)) +
                                     std::abs(GetBValue(c) - GetBValue(background));
                if (distance > farthest) {
                    farthest = distance;
                    ink = c;
                }
            }
        }
        return ink;
    }
    // The most frequent colour of the rectangle outside the holes.
    COLORREF Majority(const RECT& rect, const std::vector<RECT>& holes = {}) const
    {
        // The map iterates in ascending COLORREF order, and only a strictly higher count replaces
        // the best, so a tie goes to the lower COLORREF value.
        std::map<COLORREF, int> counts;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                POINT point{x, y};
                bool inHole = false;
                for (const RECT& hole : holes)
                    inHole = inHole || PtInRect(&hole, point);
                if (!inHole)
                    ++counts[At(x, y)];
            }
        }
        COLORREF best = CLR_INVALID;
        int most = 0;
        for (auto [colour, count] : counts) {
            if (count > most) {
                best = colour;
                most = count;
            }
        }
        return best;
    }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    DWORD* bits_ = nullptr;
};

std::string Hex(COLORREF colour)
{
    char text[32];
    std::snprintf(text, sizeof text, "RGB(%d,%d,%d)", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

// Compares the formatted strings, so a failure prints both colours as readable RGB triples.
#define EXPECT_COLOUR(actual, expected) EXPECT_EQ(Hex(actual), Hex(expected))

// Whether text was drawn in `colour` over `background`: the ink's core pixel is that colour, or,
// where a thin glyph covers no pixel whole (smoothed text), a blend of at least half of it into the
// background, channel by channel.
bool InkIs(COLORREF ink, COLORREF colour, COLORREF background)
{
    if (ink == CLR_INVALID)
        return false;
    const int d[3] = {GetRValue(ink) - GetRValue(background), GetGValue(ink) - GetGValue(background),
                      GetBValue(ink) - GetBValue(background)};
    const int t[3] = {GetRValue(colour) - GetRValue(background), GetGValue(colour) - GetGValue(background),
                      GetBValue(colour) - GetBValue(background)};
    const double along = double(d[0] * t[0] + d[1] * t[1] + d[2] * t[2]) / (t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    // The upper bound admits the full colour itself, allowing only rounding error beyond it.
    if (along < 0.5 || along > 1.0 + 1e-9)
        return false;
    for (int i = 0; i < 3; ++i) {
        // Each channel may stray at most 4 from the blend line, so a different hue of similar
        // strength fails.
        if (std::abs(d[i] - along * t[i]) > 4)
            return false;
    }
    return true;
}

// gtest builds the streamed message only on failure, where the ink is computed again for the
// report.
#define EXPECT_INK(canvas, rect, colour, background)                                                                   \
    EXPECT_PRED3(InkIs, (canvas).Ink(rect, background), colour, background)                                            \
        << "drawn " << Hex((canvas).Ink(rect, background)) << ", wanted " << Hex(colour) << " over "                   \
        << Hex(background)

// The font the control reports (WM_GETFONT) is the one of the table: face (or the default GUI
// font), the character height it realises, weight and underline.
void CheckFont(HWND window, Font expected)
{
    // The ASSERTs end this void function early when no font or LOGFONT is available.
    auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr) << "WM_GETFONT";
    LOGFONTW got{};
    ASSERT_TRUE(GetObjectW(font, sizeof got, &got));
    // Height 0 means the default GUI font, so face and lfHeight must both match DEFAULT_GUI_FONT.
    if (expected.height == 0) {
        LOGFONTW gui{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
        EXPECT_EQ(jv::Narrow(got.lfFaceName), jv::Narrow(gui.lfFaceName));
        EXPECT_EQ(got.lfHeight, gui.lfHeight);
    } else {
        EXPECT_EQ(jv::Narrow(got.lfFaceName), ui::kStyledFace);
        // A negative lfHeight asks for the character height without internal leading; a 14-pixel
        // font carries lfHeight -14.
        EXPECT_EQ(got.lfHeight, -expected.height) << "asks for the character height";
        HDC dc = GetDC(window);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(window, dc);
        // The rasteriser rounds ascent and descent apart, so the realised height may be one less.
        EXPECT_NEAR(metrics.tmHeight - metrics.tmInternalLeading, expected.height, 1) << "character height";
    }
    // Any weight of FW_BOLD (700) or more counts as bold.
    EXPECT_EQ(got.lfWeight >= FW_BOLD, expected.bold) << "weight " << got.lfWeight;
    EXPECT_EQ(got.lfUnderline != 0, expected.underline);
}

// The button draws itself (through its parent's WM_DRAWITEM, as the system asks it to) into a
// canvas larger than its picture, so the state's background shows around whatever it draws.
Canvas DrawButton(HWND button, bool hover, bool focus)
{
    Canvas canvas(240, 120);
    // Hover is produced by a WM_MOUSEMOVE at (2,2) sent to the button itself, and undone by
    // WM_MOUSELEAVE after drawing so that later states and screen drawing are not affected.
    if (hover)
        SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = UINT(GetDlgCtrlID(button));
    item.itemAction = ODA_DRAWENTIRE;
    // Only the focus bit is ever set, so the pressed look is never drawn here.
    item.itemState = focus ? ODS_FOCUS : 0;
    item.hwndItem = button;
    item.hDC = canvas.Dc();
    item.rcItem = {0, 0, 240, 120};
    // The draw request goes to the parent, with the control ID in wParam, as the system sends it
    // for owner-drawn buttons.
    SendMessageW(GetParent(button), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    if (hover)
        SendMessageW(button, WM_MOUSELEAVE, 0, 0);
    return canvas;
}

void RedrawAll(HWND window)
{
    // RDW_UPDATENOW paints before returning, so a Canvas::Of that follows reads fresh pixels;
    // RDW_ALLCHILDREN repaints every descendant too.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The rectangles of the window's visible children that hide it (labels and page containers show
// it through), in its client coordinates.
std::vector<RECT> ChildRects(HWND window)
{
    std::vector<RECT> rects;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::string kind = KindOf(child);
        // Hidden children are left out, so controls of other pages do not mask the background.
        if (IsWindowVisible(child) && kind != "JvLabel" && kind != "JvPages")
            rects.push_back(RectInParent(child));
    }
    return rects;
}

// behind is the colour a label is expected to draw over. The font is checked whenever the table
// gives a height of 0 or more, and colours are then checked by paint kind, on screen only where
// the control is visible.
void CheckLook(ui::Form& form, const Expected& row, COLORREF behind)
{
    HWND window = form.Find(row.name);
    const Look& look = row.look;
    if (look.font.height >= 0)
        CheckFont(window, look.font);
    const bool shown = IsWindowVisible(window) != FALSE;
    switch (look.paint) {
    case Paint::None:
        break;
    case Paint::Frame:
        if (shown) {
            RECT client;
            GetClientRect(window, &client);
            // Counting outside the children makes the frame's own fill the majority rather than a
            // large child's colour.
            EXPECT_COLOUR(Canvas::Of(window).Majority(client, ChildRects(window)), look.back) << "background";
        }
        break;
    case Paint::Label: {
        // Labels are drawn by their parent: read the parent back, with some text to draw.
        const std::string text = WindowText(window);
        // An empty label would draw no ink, so it gets placeholder text, which is cleared again
        // below.
        if (text.empty())
            form.SetText(row.name, "文字");
        // A hidden label is shown for the check only when its parent is visible; SW_SHOWNA does
        // not activate it. A label whose parent is hidden gets no pixel check.
        const bool hidden = !IsWindowVisible(window) && IsWindowVisible(GetParent(window));
        if (hidden)
            ShowWindow(window, SW_SHOWNA);
        if (IsWindowVisible(window)) {
            RedrawAll(GetParent(window));
            const Canvas parent = Canvas::Of(GetParent(window));
            const RECT rect = RectInParent(window);
            EXPECT_INK(parent, rect, look.text, behind);
            // The rectangle's majority colour must still be the parent's background, meaning the
            // label fills nothing of its own.
            EXPECT_COLOUR(parent.Majority(rect), behind) << "transparent";
        }
        if (hidden)
            ShowWindow(window, SW_HIDE);
        if (text.empty())
            form.SetText(row.name, "");
        break;
    }
    case Paint::Button: {
        const bool caption = !WindowText(window).empty();
        struct State {
            const char* name;
            bool hover, focus;
            COLORREF text, back;
        };
        // Three states are drawn in turn: normal, hover and focused.
        for (State state : {State{"normal", false, false, look.text, look.back},
                            State{"hover", true, false, look.hoverText, look.hoverBack},
                            State{"focused", false, true, look.focusText, look.focusBack}}) {
            SCOPED_TRACE(state.name);
            const Canvas drawn = DrawButton(window, state.hover, state.focus);
            // The pixel at (1,1) is taken as the state's background.
            EXPECT_COLOUR(drawn.At(1, 1), state.back) << "background";
            if (caption) {
                // Ink is searched over the whole canvas against that state's background.
                EXPECT_INK(drawn, (RECT{0, 0, 240, 120}), state.text, state.back);
            }
        }
        // On screen only the normal background is checked, since CheckLooks has moved the cursor
        // away.
        if (shown && caption) {
            RedrawAll(window);
            EXPECT_COLOUR(Canvas::Of(window).At(1, 1), look.back) << "on screen";
        }
        break;
    }
    case Paint::Field: {
        // The colours the edit control gets from its parent when it draws.
        Canvas probe(1, 1);
        // The 1×1 canvas only supplies a DC. The parent's WM_CTLCOLOREDIT reply sets text and
        // background colours on it and returns the brush that fills the field.
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(window), WM_CTLCOLOREDIT,
                                                           reinterpret_cast<WPARAM>(probe.Dc()),
                                                           reinterpret_cast<LPARAM>(window)));
        EXPECT_COLOUR(GetTextColor(probe.Dc()), look.text) << "text";
        EXPECT_COLOUR(GetBkColor(probe.Dc()), look.back) << "text background";
        LOGBRUSH fill{};
        // The returned handle must be a brush whose LOGBRUSH colour is the field's background.
        EXPECT_TRUE(brush && GetObjectW(brush, sizeof fill, &fill));
        EXPECT_COLOUR(fill.lbColor, look.back) << "background";
        if (shown) {
            RedrawAll(window);
            RECT client;
            GetClientRect(window, &client);
            const Canvas screen = Canvas::Of(window);
            EXPECT_COLOUR(screen.Majority(client), look.back) << "on screen";
            // Ink is checked only when the field has text; an empty field draws none.
            if (!WindowText(window).empty()) {
                EXPECT_INK(screen, client, look.text, look.back);
            }
        }
        break;
    }
    case Paint::List:
        // Both the row background (LVM_GETTEXTBKCOLOR) and the control background (LVM_GETBKCOLOR)
        // must equal look.back; lists are queried only, never read back from screen.
        EXPECT_COLOUR(COLORREF(SendMessageW(window, LVM_GETTEXTCOLOR, 0, 0)), look.text);
        EXPECT_COLOUR(COLORREF(SendMessageW(window, LVM_GETTEXTBKCOLOR, 0, 0)), look.back);
        EXPECT_COLOUR(COLORREF(SendMessageW(window, LVM_GETBKCOLOR, 0, 0)), look.back);
        break;
    case Paint::Tree:
        EXPECT_COLOUR(COLORREF(SendMessageW(window, TVM_GETTEXTCOLOR, 0, 0)), look.text);
        EXPECT_COLOUR(COLORREF(SendMessageW(window, TVM_GETBKCOLOR, 0, 0)), look.back);
        if (shown) {
            RECT client;
            GetClientRect(window, &client);
            EXPECT_COLOUR(Canvas::Of(window).Majority(client), look.back) << "on screen";
        }
        break;
    }
}

// Fonts and colours of every row; labels show through to their parent's background (the
// window's is maroon).
void CheckLooks(ui::Form& form, const std::vector<Expected>& table)
{
    SetCursorPos(0, 0);  // nothing under the mouse
    RedrawAll(form.Window());
    // Maps each Frame row's name to its fill, so a child's expected background is its parent
    // frame's colour. Example: 目录状态标签 under 目录状态 expects light grey. Any parent not in the map,
    // such as the window itself ("") or the page container, falls back to maroon.
    std::map<std::string, COLORREF> backgrounds;
    for (const Expected& row : table) {
        if (row.look.paint == Paint::Frame)
            backgrounds[row.name] = row.look.back;
    }
    for (const Expected& row : table) {
        SCOPED_TRACE(row.name);
        // The ASSERT stops all further look checks when a control is missing.
        ASSERT_NE(form.Find(row.name), nullptr);
        auto behind = backgrounds.find(row.parent);
        CheckLook(form, row, behind == backgrounds.end() ? kMaroon : behind->second);
    }
}

void CheckLayout(ui::Form& form, const std::vector<Expected>& table)
{
    // Equal counts also catch controls in the form that the table leaves out.
    EXPECT_EQ(form.Layout().controls.size(), table.size()) << "controls in the form";
    for (const Expected& row : table) {
        SCOPED_TRACE(row.name);
        HWND window = form.Find(row.name);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(KindOf(window), row.kind);
        // An empty parent string stands for the window itself.
        HWND parent = *row.parent ? form.Find(row.parent) : form.Window();
        EXPECT_EQ(GetParent(window), parent);
        RECT rect = RectInParent(window);
        EXPECT_EQ(rect.left, row.rect.left);
        EXPECT_EQ(rect.top, row.rect.top);
        EXPECT_EQ(rect.right, row.rect.right);
        EXPECT_EQ(rect.bottom, row.rect.bottom);
        EXPECT_EQ(WindowText(window), row.text);
        // IsWindowVisible also needs every ancestor to be visible, so a control on a hidden page
        // reads as not visible.
        EXPECT_EQ(IsWindowVisible(window) != FALSE, row.visible);
    }
    // Looks are checked after the layout because CheckLook briefly changes label text and
    // visibility, restoring both afterwards.
    CheckLooks(form, table);
}

class Windows : public testsupport::FormsTest {
protected:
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
    // The window must be centred, with integer division rounding down: a 1024-pixel screen gives
    // (1024 - 776) / 2 = 124.
    EXPECT_EQ(window.left, (GetSystemMetrics(SM_CXSCREEN) - 776) / 2);
    EXPECT_EQ(window.top, (GetSystemMetrics(SM_CYSCREEN) - 510) / 2);
    LONG style = GetWindowLongW(form->Window(), GWL_STYLE);
    // No caption, sizing frame or maximise box; WS_EX_APPWINDOW still gives the window a taskbar
    // button.
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX));
    EXPECT_TRUE(GetWindowLongW(form->Window(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_FALSE(GetWindowLongW(form->Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(WindowText(form->Window()), "");
    // The page container opens on page 1.
    EXPECT_EQ(form->CurrentPage(app::main_controls::kPages), 1);

    // b, p and f are short aliases for parent names used in the rows below.
    const char* b = "背景1";
    const char* p = app::main_controls::kPages;
    const char* f = "当前在线人数";
    const COLORREF pink = RGB(255, 0, 128), red = RGB(255, 0, 0);
    // feature buttons are picture buttons wholly maroon, and page buttons wholly white.
    const Look feature = Pictured(kMaroon), page = Pictured(kWhite), footer = Text(kWhite, F(12));
    const std::vector<Expected> table = {
        {"背景1", "JvFrameBox", "", R(0, 0, 776, 96), "", true, Frame(kMaroon)},
        {"logo", "JvPicture", b, R(4, 4, 16, 16), "", true, {}},
        {"标题标签", "JvLabel", b, R(27, 0, 128, 24), "JorvaneBeta", true, Text(kWhite, F(14, kBold))},
        {"自绘皮肤_皮肤", "ImageButton", b, R(648, 0, 22, 22), "", true, feature},
        {"自绘皮肤_帮助", "ImageButton", b, R(679, 0, 30, 25), "?", true, Title(F(14), pink)},
        {"自绘皮肤_最小化1", "ImageButton", b, R(711, 0, 30, 25), "—", true, Title(F(9), pink)},
        {"自绘皮肤_关闭1", "ImageButton", b, R(741, 0, 30, 25), "×", true, Title(F(16), red)},
        {"主页", "ImageButton", b, R(15, 30, 56, 56), "", true, feature},
        {"视频教程", "ImageButton", b, R(103, 30, 56, 56), "", true, feature},
        {"资源下载", "ImageButton", b, R(190, 30, 56, 56), "", true, feature},
        {"一键手绘", "ImageButton", b, R(275, 30, 56, 56), "", true, feature},
        {"作品欣赏", "ImageButton", b, R(360, 30, 56, 56), "", true, feature},
        {"共享周边", "ImageButton", b, R(445, 30, 56, 56), "", true, feature},
        {"直播间", "ImageButton", b, R(530, 30, 56, 56), "", true, feature},
        {"在线求助", "ImageButton", b, R(615, 30, 56, 56), "", true, feature},
        {"更多应用", "ImageButton", b, R(700, 30, 56, 56), "", true, feature},
        {"自绘皮肤_登陆", "ImageButton", "", R(593, 0, 48, 25), "登 陆", false,
         Button(F(14, false, kUnderlined), kLightGrey, kMaroon, kWhite, kMaroon, kLightGrey, kMaroon)},
        {"自绘皮肤_窗口背景", "JvFrameBox", "", R(0, 96, 776, 385), "", true, Frame(kWhite)},
        {"选择夹1", "JvPages", "自绘皮肤_窗口背景", R(2, 2, 771, 380), "", true, {}},
        {"PS教程", "ImageButton", p, R(14, 14, 100, 100), "", true, page},
        {"树型框_教程目录", "SysTreeView32", p, R(1, 2, 220, 355), "", false, Nodes(kBlack, kWhite)},
        {"搜索", "JvFrameBox", p, R(1, 357, 220, 23), "", false, Frame(kMaroon)},
        {"编辑框_搜索", "Edit", "搜索", R(1, 1, 218, 21), "请输入搜索关键字", false,
         Field(kGuiFont, RGB(192, 192, 192), kWhite)},
        {"教程超级列表框", "SysListView32", p, R(222, 2, 550, 380), "", false, Rows(F(12), kBlack, kWhite)},
        {"目录状态", "JvFrameBox", p, R(1, 311, 220, 46), "", false, Frame(kLightGrey)},
        {"目录状态标签", "JvLabel", "目录状态", R(4, 2, 160, 42), "", false, Text(kBlack, F(12))},
        {"重试按钮", "ImageButton", "目录状态", R(166, 11, 50, 24), "重试", false,
         Button(F(12), kWhite, kMaroon, kWhite, pink, kWhite, kMaroon)},
        {"屏蔽列表头标签", "JvLabel", p, R(222, -2, 550, 25), "", false, {}},
        {"PS资源", "ImageButton", p, R(14, 14, 100, 100), "", false, page},
        {"PS作品", "ImageButton", p, R(14, 14, 100, 100), "", false, page},
        {"PS求助", "ImageButton", p, R(14, 14, 100, 100), "", false, page},
        {"当前在线人数", "JvFrameBox", "", R(0, 480, 777, 32), "", true, Frame(kMaroon)},
        {"透明标签1", "JvLabel", f, R(8, 6, 130, 20), "当前在线人数：统计中...", true, footer},
        {"当前版本", "JvLabel", f, R(606, 6, 59, 20), "当前版本：", true, footer},
        {"版本号标签", "JvLabel", f, R(667, 6, 29, 20), "Beta", true, footer},
        {"检测最新版本", "JvLabel", f, R(700, 6, 74, 16), "检测最新版本", true,
         Text(kWhite, F(12, false, kUnderlined))},
    };
    CheckLayout(*form, table);
    // The tutorial page's controls on screen too.
    form->SelectPage(p, 2);
    CheckLooks(*form, table);
}

// Shared window checks for the smaller forms: size, centring, borderless style, taskbar button and
// empty title.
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
    const Look line = Text(kWhite, kGuiFont);
    CheckLayout(
        *form, {
                   {"外形框1", "JvFrameBox", "", R(0, 0, 380, 250), "", true, Frame(kMaroon)},
                   {"透明标签1", "JvLabel", f, R(8, 3, 60, 24), "关于我们", true, Text(kWhite, F(14))},
                   {"超级按钮1", "ImageButton", f, R(345, 0, 30, 25), "×", true, Title(F(16), RGB(255, 0, 0))},
                   {"软件介绍", "JvLabel", f, R(10, 40, 350, 120), app::AboutWindowForm().controls[3].text.c_str(),
                    true, line},
                   {"版本说明", "JvLabel", f, R(10, 170, 350, 24), "Jorvane版本：Bate（目前已是最新版本）", true, line},
                   {"版权说明", "JvLabel", f, R(10, 194, 350, 24), "版权所有：Jorvane论坛，保留所有权利", true, line},
                   {"特别鸣谢", "JvLabel", f, R(10, 218, 350, 24), "特别鸣谢：Jorvane论坛（国内领先免费自学才成论坛）",
                    true, line},
               });
    // One paragraph, indented by two ideographic spaces, lines separated by an empty line.
    std::string intro = WindowText(form->Find("软件介绍"));
    // rfind with position 0 can only match at the start, so this checks that the text begins with
    // two ideographic spaces.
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
    const Look label = Text(kWhite, F(14)), link = Text(kWhite, F(14, false, kUnderlined));
    const Look field = Field(F(16), kBlack, kWhite);
    const COLORREF orangeRed = RGB(255, 64, 0);
    const Look wide = Button(F(12), kBlack, kWhite, orangeRed, kWhite, kBlack, kWhite);
    CheckLayout(*form,
                {
                    {"背景2", "JvFrameBox", "", R(0, -8, 344, 256), "", true, Frame(kMaroon)},
                    {"图片框1", "JvPicture", b, R(5, 13, 16, 16), "", true, {}},
                    {"透明标签4", "JvLabel", b, R(28, 9, 116, 24), "登陆Jorvane", true, Text(kWhite, F(14, kBold))},
                    {"自绘皮肤_关闭1", "ImageButton", b, R(310, 8, 30, 25), "×", true, Title(F(16), RGB(255, 0, 0))},
                    {"透明标签1", "JvLabel", b, R(26, 56, 40, 24), "账 号 ：", true, label},
                    {"图片框2", "JvPicture", b, R(61, 61, 22, 20), "", true, {}},
                    {"编辑框1", "Edit", b, R(88, 56, 160, 24), "", true, field},
                    {"透明标签3", "JvLabel", b, R(256, 56, 72, 24), "忘记密码?", true, link},
                    {"透明标签2", "JvLabel", b, R(26, 103, 40, 24), "密 码 ：", true, label},
                    {"图片框3", "JvPicture", b, R(62, 106, 20, 20), "", true, {}},
                    {"编辑框2", "Edit", b, R(88, 103, 160, 24), "", true, field},
                    {"透明标签5", "JvLabel", b, R(258, 104, 72, 24), "申请账号", true, link},
                    {"按钮背景5", "ImageButton", b, R(34, 149, 118, 29), "登 陆", true, wide},
                    {"按钮背景1", "ImageButton", b, R(199, 149, 118, 29), "退 出", true, wide},
                });
    // The account field shows its characters, while the password field masks them with '*'.
    EXPECT_EQ(SendMessageW(form->Find("编辑框1"), EM_GETPASSWORDCHAR, 0, 0), 0);
    EXPECT_EQ(SendMessageW(form->Find("编辑框2"), EM_GETPASSWORDCHAR, 0, 0), L'*');
    EXPECT_FALSE(GetWindowLongW(form->Find("编辑框1"), GWL_STYLE) & WS_BORDER);
}

TEST_F(Windows, PlayerWindowLayout)
{
    // Without a player: the window's own controls, as when Flash is missing.
    ui::Form* form = ui::Form::Load(app::PlayerWindowForm(), app::PlayerWindowHandlers());
    ASSERT_NE(form, nullptr);
    CheckWindow(*form, 1000, 626);
    const char* a = "屏蔽视频广告点击";
    CheckLayout(*form,
                {
                    {"屏蔽视频外链原视频1", "JvFrameBox", "", R(780, 555, 220, 32), "", true, Frame(kMaroon)},
                    {"播放地址", "JvLabel", "", R(8, 592, 784, 25), "", false, Text(kBlack, kGuiFont)},
                    {"屏蔽视频外链原视频", "JvFrameBox", "", R(800, 594, 200, 32), "", true, Frame(kMaroon)},
                    {"屏蔽视频广告点击", "JvFrameBox", "", R(0, 0, 1000, 548), "", true, Frame(kMaroon)},
                    {"开始播放_超级按钮", "ImageButton", a, R(249, 175, 500, 300), "点击我马上开始学习吧", true,
                     SystemColoured(F(16, kBold))},
                    {"播放窗口标题", "JvLabel", a, R(5, 0, 70, 24), "正在播放：", true, Text(kWhite, F(14))},
                    {"自绘皮肤_关闭", "ImageButton", a, R(965, 0, 30, 25), "×", true, Title(F(16), RGB(255, 0, 0))},
                    // Shown only where there is no Flash control, once the start button is hidden: it
                    // lies under that button, so app.catalog checks how it draws.
                    {"无播放组件提示", "JvLabel", a, R(150, 234, 700, 28), "", false, Look{Paint::None, F(16)}},
                    {"在浏览器中播放_超级按钮", "ImageButton", a, R(430, 278, 140, 36), "在浏览器中播放", false,
                     Title(F(14), RGB(255, 0, 0))},
                });
}

// Tool tips are registered with the form's tool tip control, by button.
std::string ToolTipOf(HWND owner, HWND control)
{
    // Scans top-level tool tip windows and takes the first one owned by the form's window; without
    // one, a marker string is returned so the comparison fails visibly.
    HWND tips = nullptr;
    while ((tips = FindWindowExW(nullptr, tips, TOOLTIPS_CLASSW, nullptr))) {
        if (GetWindow(tips, GW_OWNER) == owner)
            break;
    }
    if (!tips)
        return "<no tool tip control>";
    wchar_t buffer[128] = {};
    TTTOOLINFOW tool{};
    // The V2 size matches the TTTOOLINFOW fields filled here.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = owner;
    // The tool is looked up by owner window and, as its ID, the control's handle.
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = buffer;
    // wParam gives the buffer size of 128 characters; buttons without a tip are expected to yield
    // an empty string.
    SendMessageW(tips, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
    return jv::Narrow(buffer);
}

TEST_F(Windows, ToolTipsOfTheOtherWindows)
{
    struct Tip {
        const ui::FormSpec& form;
        std::vector<ui::HandlerSpec> handlers;
        const char* control;
        const char* tip;
    };
    // Each entry loads its form afresh and destroys it after one check, so entries that share a
    // form do not stack open windows.
    for (const Tip& t : {Tip{app::AboutWindowForm(), app::AboutWindowHandlers(), "超级按钮1", "关闭程序"},
                         Tip{app::LoginWindowForm(), app::LoginWindowHandlers(), "自绘皮肤_关闭1", "关闭程序"},
                         Tip{app::LoginWindowForm(), app::LoginWindowHandlers(), "按钮背景5", ""},
                         Tip{app::PlayerWindowForm(), app::PlayerWindowHandlers(), "自绘皮肤_关闭", "关闭窗口"},
                         Tip{app::PlayerWindowForm(), app::PlayerWindowHandlers(), "开始播放_超级按钮", ""}}) {
        ui::Form* form = ui::Form::Load(t.form, t.handlers);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(ToolTipOf(form->Window(), form->Find(t.control)), t.tip) << t.control;
        DestroyWindow(form->Window());
    }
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
    // All three tree-line bits must be set.
    EXPECT_EQ(treeStyle & (TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT),
              TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    EXPECT_FALSE(treeStyle & (TVS_EDITLABELS | TVS_CHECKBOXES | WS_BORDER));
    // The normal image list must exist and hold 16 by 15 icons.
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
    ASSERT_NE(images, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 15);

    HWND list = form->Find("教程超级列表框");
    LONG listStyle = GetWindowLongW(list, GWL_STYLE);
    // Including LVS_TYPEMASK in the mask requires the view to be exactly report view.
    EXPECT_EQ(listStyle & (LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER),
              LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER);
    EXPECT_FALSE(listStyle & WS_BORDER);
    DWORD extended = DWORD(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(extended & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), DWORD(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    const char* titles[] = {"序号", "教程名字", "教程来源", "独立代号"};
    const int widths[] = {40, 333, 80, 80};
    // Checks the four columns' titles, widths and left alignment in order; the ASSERT stops at a
    // missing column.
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
    // The search box centres its text and has no border.
    EXPECT_TRUE(GetWindowLongW(search, GWL_STYLE) & ES_CENTER);
    EXPECT_FALSE(GetWindowLongW(search, GWL_STYLE) & WS_BORDER);
}

}  // namespace
