// The search box of the real Jorvane.exe, driven by the real pointer and real keys (xdotool): a
// keyword typed there, and the rows it lists, stay when the main window comes back after another
// window was active, after the about window and after a message box, whichever way the user
// comes back to it; the user's own click into the box empties it and lists the whole catalog.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/fakes/http_server.h"
#include "tests/support/child_process.h"
#include "win/messages.h"

namespace {

using apptest::ClassOf;
using apptest::IsDialog;
using apptest::IsForm;
using apptest::Process;
using apptest::VisibleChildren;

// Three tutorials in one category; "Mask" is in one of them.
const char kCatalog[] = "公告[*新手*|工具|*]\r\n"
                        "<工具>(101)_Mask图层$(102)_画笔&(103)_Layer蒙版$<\r\n"
                        "_101_http://127.0.0.1/m/101.swf\\\r\n";
constexpr LRESULT kAllRows = 3;
constexpr LRESULT kMaskRows = 1;

RECT ScreenRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

std::wstring Text(HWND window)
{
    // Sent, not read from the window's caption: an edit box keeps what is typed itself.
    wchar_t text[256] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
    return text;
}

LRESULT Rows(HWND list)
{
    DWORD_PTR count = 0;
    SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
    return LRESULT(count);
}

// The window with the keyboard focus in the thread that owns window.
HWND FocusOf(HWND window)
{
    GUITHREADINFO info{sizeof info};
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// Whether done() turns true within the time; this thread's own window is served meanwhile.
bool WaitServing(const std::function<bool()>& done, int seconds = 30)
{
    for (int i = 0; i < seconds * 50; ++i) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done())
            return true;
        Sleep(20);
    }
    return done();
}

constexpr wchar_t kOtherClass[] = L"SearchFocusOther";

LRESULT CALLBACK OtherProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// A point of the window that no control covers; the window's own corner when there is none.
POINT PointOffTheControls(HWND window)
{
    const RECT r = ScreenRect(window);
    for (int y = r.top + 2; y < r.bottom; y += 4) {
        for (int x = r.left + 2; x < r.right; x += 4) {
            HWND under = WindowFromPoint({x, y});
            const std::wstring cls = under ? ClassOf(under) : L"";
            if (under && (jv::SameWindow(under, window) || IsChild(window, under)) && cls != L"Button" &&
                cls != L"JvLabel" && cls != L"Edit" && cls != WC_TREEVIEWW && cls != WC_LISTVIEWW)
                return {x, y};
        }
    }
    return {r.left, r.top};
}

class SearchFocus : public testing::Test {
protected:
    void SetUp() override
    {
        if (!apptest::HaveXdotool())
            GTEST_SKIP() << "xdotool is not installed";
        GetCursorPos(&start_);
        WNDCLASSW cls{};
        cls.lpfnWndProc = &OtherProcedure;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        cls.lpszClassName = kOtherClass;
        RegisterClassW(&cls);
    }
    void TearDown() override
    {
        if (jorvane_)
            jorvane_.reset();
        if (other_)
            DestroyWindow(other_);
        MoveTo(start_.x, start_.y);
    }

    // Moves the real pointer and waits until the system has it there.
    void MoveTo(int x, int y)
    {
        apptest::Xdotool(L"mousemove " + std::to_wstring(x) + L" " + std::to_wstring(y));
        WaitServing(
            [&] {
                POINT at{};
                return GetCursorPos(&at) && at.x == x && at.y == y;
            },
            10);
    }
    void ClickAt(POINT point)
    {
        MoveTo(point.x, point.y);
        apptest::Xdotool(L"click 1");
    }
    void Click(HWND control)
    {
        const RECT r = ScreenRect(control);
        ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }

    // Another program's window opens, away from the main window (centred on the screen), and the
    // user clicks it: the main window is no longer active. A new one each time: Wine activates a
    // window on a click only when it is not its thread's active window already, which the last
    // one still is.
    void AnotherWindow(const char* next)
    {
        SCOPED_TRACE(next);
        if (other_)
            DestroyWindow(other_);
        other_ = CreateWindowExW(WS_EX_APPWINDOW, kOtherClass, L"other", WS_POPUP, 0, 0, 160, 80, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(other_, nullptr);
        ShowWindow(other_, SW_SHOWNOACTIVATE);
        UpdateWindow(other_);
        Click(other_);
        ASSERT_TRUE(WaitServing([&] { return jv::SameWindow(GetForegroundWindow(), other_); }))
            << "the other window never became active";
    }
    // The main window is back, active, with the focus on one of its controls.
    void ExpectBack(const char* how)
    {
        EXPECT_TRUE(WaitServing([&] {
            return jv::SameWindow(GetForegroundWindow(), main_) && IsWindowEnabled(main_) && FocusOf(main_) != nullptr;
        })) << how;
    }
    void ExpectKeywordKept(const char* how)
    {
        ExpectBack(how);
        // Anything the activation would do is done once the program answers.
        SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
        EXPECT_EQ(Text(box_), L"Mask") << how;
        EXPECT_EQ(Rows(list_), kMaskRows) << how;
    }
    void TypeKeyword()
    {
        apptest::Xdotool(L"type --delay 50 Mask");
        ASSERT_TRUE(WaitServing([&] { return Text(box_) == L"Mask" && Rows(list_) == kMaskRows; }))
            << "typed: " << testing::PrintToString(Text(box_));
    }
    // A visible form of the process other than the main window.
    HWND OtherForm() const
    {
        for (HWND form : apptest::ProcessWindows(jorvane_->Id(), &IsForm)) {
            if (!jv::SameWindow(form, main_))
                return form;
        }
        return nullptr;
    }
    // Opens the about window with a click on opener, then closes it with Esc.
    void AboutThenEsc(HWND opener, const char* how)
    {
        Click(opener);
        HWND about = nullptr;
        ASSERT_TRUE(WaitServing([&] { return (about = OtherForm()) != nullptr; })) << how << ": no about window";
        // The keys go where the pointer last gave the X focus: on the about window.
        ClickAt(PointOffTheControls(about));
        ASSERT_TRUE(WaitServing([&] { return jv::SameWindow(GetForegroundWindow(), about); })) << how;
        apptest::Xdotool(L"key Escape");
        ASSERT_TRUE(WaitServing([&] { return !IsWindow(about); })) << how << ": the about window stays";
    }

    std::unique_ptr<Process> jorvane_;
    HWND other_ = nullptr;
    HWND main_ = nullptr, box_ = nullptr, list_ = nullptr;
    POINT start_{};
};

TEST_F(SearchFocus, TheKeywordStaysWhenTheWindowComesBackAndTheUsersClickEmptiesIt)
{
    // The catalog, from the server the build talks to (127.0.0.1, port 80).
    TestHttpServer server(80);
    server.Set("/kest/config.html", {.body = kCatalog});
    server.Set("/kest/Vditionh.txt", {.body = "Beta"});
    jorvane_ = std::make_unique<Process>(L"\"" + apptest::WindowsPath(JV_PROGRAM) + L"\"");
    ASSERT_TRUE(jorvane_->Started());
    const DWORD id = jorvane_->Id();
    ASSERT_TRUE(WaitServing([&] { return (main_ = apptest::FindProcessWindow(id, &IsForm)) != nullptr; }))
        << "no main window";

    // Page 1's one 100 by 100 button (at this scale, the largest square one) opens the tutorials.
    std::vector<HWND> buttons = VisibleChildren(main_, L"Button");
    HWND tutorials = nullptr;
    int side = 0;
    for (HWND button : buttons) {
        const RECT r = ScreenRect(button);
        if (r.right - r.left == r.bottom - r.top && r.right - r.left > side) {
            side = r.right - r.left;
            tutorials = button;
        }
    }
    ASSERT_NE(tutorials, nullptr);
    Click(tutorials);
    HWND tree = nullptr;
    ASSERT_TRUE(apptest::WaitForCatalog(main_, tree, list_, 1))
        << "the catalog never arrived (server on port 80: " << (server.Listening() ? "this test's" : "another") << ")";
    const std::vector<HWND> edits = VisibleChildren(main_, L"Edit");
    ASSERT_EQ(edits.size(), 1u);
    box_ = edits[0];
    ASSERT_EQ(Text(box_), L"请输入搜索关键字");

    // The user's click into the box empties it and lists everything; the keyword then lists its row.
    Click(box_);
    ASSERT_TRUE(WaitServing([&] { return Text(box_).empty() && Rows(list_) == kAllRows; }))
        << testing::PrintToString(Text(box_)) << ", " << Rows(list_) << " rows";
    TypeKeyword();

    // The controls the user reaches the windows with: "?", the footer's link (a label, which
    // leaves the focus where it is) and a coming-soon button (the fourth feature button).
    HWND help = nullptr, link = nullptr;
    std::vector<HWND> features;
    for (HWND button : buttons) {
        const RECT r = ScreenRect(button);
        if (apptest::ClassOf(button) == L"Button" && Text(button) == L"?")
            help = button;
        if (r.right - r.left == r.bottom - r.top && r.right - r.left < side && IsWindowVisible(button))
            features.push_back(button);
    }
    for (HWND label : VisibleChildren(main_, L"JvLabel")) {
        if (Text(label) == L"检测最新版本")
            link = label;
    }
    std::sort(features.begin(), features.end(), [](HWND a, HWND b) { return ScreenRect(a).left < ScreenRect(b).left; });
    ASSERT_NE(help, nullptr);
    ASSERT_NE(link, nullptr);
    ASSERT_GE(features.size(), 4u);
    HWND comingSoon = features[3];

    // Straight back: a click on an empty part of the window.
    AnotherWindow("then a click on the window");
    ClickAt(PointOffTheControls(main_));
    ExpectKeywordKept("after another window");
    // The about window from the footer's link, closed with Esc: the focus stayed in the box.
    AboutThenEsc(link, "the link");
    ExpectKeywordKept("after the about window from the link");
    // The same after another window, the window coming back with the click on the link.
    AnotherWindow("then the link");
    AboutThenEsc(link, "the link after another window");
    ExpectKeywordKept("after another window and the about window from the link");
    // Another window, then "?" and Esc.
    AnotherWindow("then ?");
    AboutThenEsc(help, "?");
    ExpectKeywordKept("after another window and the about window from ?");
    // Another window, then a coming-soon message box answered with its OK button.
    AnotherWindow("then the coming-soon button");
    Click(comingSoon);
    HWND notice = nullptr;
    ASSERT_TRUE(WaitServing([&] { return (notice = apptest::FindProcessWindow(id, &IsDialog)) != nullptr; }))
        << "no message box";
    const std::vector<HWND> ok = VisibleChildren(notice, L"Button");
    ASSERT_FALSE(ok.empty());
    Click(ok[0]);
    ASSERT_TRUE(WaitServing([&] { return !IsWindow(notice); })) << "the message box stays";
    ExpectKeywordKept("after another window and a message box");

    // The user's click into the box, from another control: emptied, everything listed.
    Click(list_);
    ASSERT_TRUE(WaitServing([&] { return jv::SameWindow(FocusOf(main_), list_); }));
    Click(box_);
    EXPECT_TRUE(WaitServing([&] { return Text(box_).empty() && Rows(list_) == kAllRows; }))
        << testing::PrintToString(Text(box_));
    // And straight from another window.
    TypeKeyword();
    AnotherWindow("then a click into the box");
    Click(box_);
    EXPECT_TRUE(WaitServing([&] { return Text(box_).empty() && Rows(list_) == kAllRows; }))
        << testing::PrintToString(Text(box_));
    EXPECT_TRUE(WaitForSingleObject(jorvane_->Handle(), 0) == WAIT_TIMEOUT) << "the program ended";
}

}  // namespace
