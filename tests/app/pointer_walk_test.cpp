// The real mouse over the real Jorvane.exe: the X pointer (xdotool) rests on every image button,
// link, tree and list of every window a user can open (the main window's pages, the about window,
// the player window), and the program must live through it. Each image button must take the hover
// state while the pointer is on it and drop it after, and those drawn with a hover look must show
// it. The program is the shipped executable, with its own imports and delay imports, not the
// toolkit linked into a test.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/http_server.h"
#include "tests/support/child_process.h"

namespace {

using apptest::ClassOf;
using apptest::IsDialog;
using apptest::IsForm;
using apptest::Process;
using apptest::VisibleChildren;
using apptest::WaitFor;
using apptest::WaitForCatalog;

// A catalog with one category of one tutorial and its play address.
const char kCatalog[] = "公告[*新手*|工具|*]\r\n"
                        "<工具>\r\n(101)_移动工具$<\r\n"
                        "_101_http://127.0.0.1/m/101.swf\\\r\n";

RECT ScreenRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The pixels of a part of the screen, as the user sees them.
std::vector<DWORD> ScreenPixels(const RECT& r)
{
    const int width = r.right - r.left, height = r.bottom - r.top;
    std::vector<DWORD> pixels(size_t(width) * height);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    memcpy(pixels.data(), bits, pixels.size() * sizeof(DWORD));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// A control's state as a screen reader reads it, from this other process; -1 when it cannot be
// read (under Wine's 64-bit loader the program's objects do not reach another process).
LONG AccessibleState(HWND control)
{
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, DWORD(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&accessible))))
        return -1;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT state{};
    const HRESULT hr = accessible->get_accState(self, &state);
    accessible->Release();
    return SUCCEEDED(hr) && state.vt == VT_I4 ? state.lVal : -1;
}

bool IsImageButton(HWND window)
{
    return ClassOf(window) == L"Button" && (GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
}

std::wstring Text(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// A point of the window that no image button or label covers, where the pointer rests between
// controls: leaving a control for its own window, as a user's pointer does.
POINT PointOffTheControls(HWND window)
{
    const RECT r = ScreenRect(window);
    for (int y = r.top + 2; y < r.bottom; y += 4) {
        for (int x = r.left + 2; x < r.right; x += 4) {
            HWND under = WindowFromPoint({x, y});
            if (under && (under == window || IsChild(window, under)) && ClassOf(under) != L"Button" &&
                ClassOf(under) != L"JvLabel")
                return {x, y};
        }
    }
    return {r.left, r.top};
}

// A visible form of the process other than the main window.
HWND OtherForm(DWORD process, HWND main)
{
    for (HWND form : apptest::ProcessWindows(process, &IsForm)) {
        if (form != main)
            return form;
    }
    return nullptr;
}

class PointerWalk : public testing::Test {
protected:
    void SetUp() override
    {
        if (!apptest::HaveXdotool())
            GTEST_SKIP() << "xdotool is not installed";
        CoInitialize(nullptr);
        GetCursorPos(&start_);
    }
    // The pointer goes back where it was: other tests read back pixels that a hover would change.
    void TearDown() override
    {
        MoveTo(start_.x, start_.y);
        CoUninitialize();
    }

    bool Alive() { return jorvane_ && WaitForSingleObject(jorvane_->Handle(), 0) == WAIT_TIMEOUT; }

    // Moves the real pointer to a point of the screen and waits until the system has it there.
    void MoveTo(int x, int y)
    {
        apptest::Xdotool(L"mousemove " + std::to_wstring(x) + L" " + std::to_wstring(y));
        WaitFor(
            [&] {
                POINT at{};
                return GetCursorPos(&at) && at.x == x && at.y == y;
            },
            10);
    }

    void ClickAt(HWND control)
    {
        const RECT r = ScreenRect(control);
        MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        apptest::Xdotool(L"click 1");
    }

    // Rests the pointer on each image button, label, tree and list of the window, in turn.
    void Walk(HWND window, const char* name)
    {
        SCOPED_TRACE(name);
        std::vector<HWND> buttons;
        for (HWND button : VisibleChildren(window, L"Button")) {
            if (IsImageButton(button))
                buttons.push_back(button);
        }
        ASSERT_FALSE(buttons.empty()) << "no image button";
        std::vector<HWND> others = VisibleChildren(window, L"JvLabel");
        for (const wchar_t* cls : {WC_TREEVIEWW, WC_LISTVIEWW}) {
            for (HWND control : VisibleChildren(window, cls))
                others.push_back(control);
        }

        // Off the controls first, on the window itself: the looks without hover.
        const POINT away = PointOffTheControls(window);
        MoveTo(away.x, away.y);
        int changed = 0, read = 0;
        for (HWND button : buttons) {
            const std::wstring label = Text(button);
            SCOPED_TRACE(testing::PrintToString(label));
            const RECT r = ScreenRect(button);
            const bool readable = AccessibleState(button) != -1;
            auto hot = [&] { return AccessibleState(button) & STATE_SYSTEM_HOTTRACKED; };
            WaitFor([&] { return !readable || !hot(); }, 10);
            const std::vector<DWORD> before = ScreenPixels(r);
            MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            EXPECT_TRUE(WaitFor([&] { return Alive() && (!readable || hot()); }, 10)) << "no hover state";
            ASSERT_TRUE(Alive()) << "the program ended under the pointer";
            // The hover look, where the button has one, is painted by now or soon; the title bars'
            // buttons all have one.
            const bool titleButton = label == L"?" || label == L"—" || label == L"×";
            if (WaitFor([&] { return ScreenPixels(r) != before; }, titleButton ? 5 : 1))
                ++changed;
            else
                EXPECT_FALSE(titleButton) << "the title button shows no hover look";
            MoveTo(away.x, away.y);
            EXPECT_TRUE(WaitFor([&] { return !readable || !hot(); }, 10))
                << "the hover state stays after the pointer left";
            read += readable;
        }
        for (HWND control : others) {
            const RECT r = ScreenRect(control);
            MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            Sleep(100);
            ASSERT_TRUE(Alive()) << "the program ended under the pointer over a "
                                 << testing::PrintToString(ClassOf(control));
        }
        std::printf("%s: %zu image buttons (%d with a hover look, %d with a readable hover state), %zu labels, trees "
                    "and lists\n",
                    name, buttons.size(), changed, read, others.size());
    }

    std::unique_ptr<Process> jorvane_;
    POINT start_{};
};

TEST_F(PointerWalk, EveryWindowLivesThroughThePointerAndShowsItsHoverLooks)
{
    // The catalog, from the server the build talks to (127.0.0.1, port 80): served here, or by a
    // demo server already listening there.
    TestHttpServer server(80);
    server.Set("/kest/config.html", {.body = kCatalog});
    server.Set("/kest/Vditionh.txt", {.body = "Beta"});

    jorvane_ = std::make_unique<Process>(L"\"" + apptest::WindowsPath(JV_PROGRAM) + L"\"");
    ASSERT_TRUE(jorvane_->Started());
    const DWORD id = jorvane_->Id();
    HWND main = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (main = apptest::FindProcessWindow(id, &IsForm)) != nullptr; }))
        << "no main window";
    Walk(main, "main window, page 1");

    // The about window, from the title bar's help button.
    HWND help = nullptr;
    for (HWND button : VisibleChildren(main, L"Button")) {
        if (Text(button) == L"?")
            help = button;
    }
    ASSERT_NE(help, nullptr) << "no help button";
    ClickAt(help);
    HWND about = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (about = OtherForm(id, main)) != nullptr; })) << "no about window";
    Walk(about, "about window");
    PostMessageW(about, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(about); })) << "the about window stays";

    // The tutorials page, from page 1's one 100 by 100 button (at this display's scale, the
    // largest square button).
    HWND tutorials = nullptr;
    int side = 0;
    for (HWND button : VisibleChildren(main, L"Button")) {
        const RECT r = ScreenRect(button);
        if (r.right - r.left == r.bottom - r.top && r.right - r.left > side) {
            side = r.right - r.left;
            tutorials = button;
        }
    }
    ASSERT_NE(tutorials, nullptr);
    ClickAt(tutorials);
    HWND tree = nullptr, list = nullptr;
    ASSERT_TRUE(WaitForCatalog(main, tree, list, 1))
        << "the catalog never arrived (server on port 80: " << (server.Listening() ? "this test's" : "another") << ")";
    // The category, so the list holds a row under the pointer.
    HTREEITEM root = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    HTREEITEM category = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(root)));
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(category));
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0; }, 10)) << "no row listed";
    Walk(main, "main window, tutorials page");

    // The player window, from the row (Enter), once the question is answered with OK.
    PostMessageW(list, WM_KEYDOWN, VK_HOME, 0);
    PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    HWND question = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (question = apptest::FindProcessWindow(id, &IsDialog)) != nullptr; }))
        << "no confirmation";
    PostMessageW(question, WM_COMMAND, IDOK, 0);
    HWND player = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (player = OtherForm(id, main)) != nullptr && !IsWindowVisible(main); }))
        << "no player window";
    Walk(player, "player window");
    EXPECT_TRUE(Alive());
}

}  // namespace
