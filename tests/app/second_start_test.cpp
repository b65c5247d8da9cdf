// A second start of the real Jorvane.exe while one runs: it brings the running copy's main window
// back (restored from the taskbar, in front) and ends with exit code 0, and one main window stays.
// The first copy is minimised by its own minimise button under the real X pointer (xdotool).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace {

using apptest::Process;
using apptest::WaitFor;
using apptest::WindowsPath;

BOOL CALLBACK CountVisibleForm(HWND window, LPARAM data)
{
    if (IsWindowVisible(window) && apptest::IsForm(window))
        ++*reinterpret_cast<int*>(data);
    return TRUE;
}

// The program's visible forms in every process.
int VisibleForms()
{
    int count = 0;
    EnumWindows(&CountVisibleForm, reinterpret_cast<LPARAM>(&count));
    return count;
}

// The real pointer moved to a point of the screen, once the system has it there.
bool PointerTo(POINT point)
{
    apptest::Xdotool(L"mousemove " + std::to_wstring(point.x) + L" " + std::to_wstring(point.y));
    return WaitFor([&] {
        POINT now{};
        return GetCursorPos(&now) && now.x == point.x && now.y == point.y;
    });
}

TEST(SecondStart, BringsTheRunningCopyBackAndEnds)
{
    if (!apptest::HaveXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    POINT pointer{};
    GetCursorPos(&pointer);
    const std::wstring command = L"\"" + WindowsPath(JV_PROGRAM) + L"\"";
    Process first(command);
    ASSERT_TRUE(first.Started());
    HWND main = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (main = apptest::FindProcessWindow(first.Id(), &apptest::IsForm)) != nullptr; }));
    ASSERT_EQ(VisibleForms(), 1) << "another Jorvane runs already";

    // The minimise button of the title bar ("—", at 711, 0 of the window at 96 DPI).
    RECT rect{};
    GetWindowRect(main, &rect);
    HWND button = main;
    for (POINT point{726, 12};;) {
        HWND child = ChildWindowFromPointEx(button, point, CWP_SKIPINVISIBLE);
        if (!child || child == button)
            break;
        MapWindowPoints(button, child, &point, 1);
        button = child;
    }
    ASSERT_NE(button, main);
    wchar_t caption[8] = {};
    GetWindowTextW(button, caption, 8);
    ASSERT_EQ(std::wstring(caption), L"\u2014");
    RECT buttonRect{};
    GetWindowRect(button, &buttonRect);
    ASSERT_TRUE(PointerTo({(buttonRect.left + buttonRect.right) / 2, (buttonRect.top + buttonRect.bottom) / 2}));
    apptest::Xdotool(L"click 1");
    ASSERT_TRUE(WaitFor([&] { return IsIconic(main) != FALSE; })) << "the minimise button did not minimise";
    PointerTo(pointer);

    // The second start ends by itself, with code 0, having brought the first copy back.
    {
        Process second(command);
        ASSERT_TRUE(second.Started());
        EXPECT_EQ(second.ExitCode(60000), 0) << "the second start still runs";
    }
    EXPECT_TRUE(WaitFor([&] { return !IsIconic(main) && IsWindowVisible(main); })) << "still minimised";
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == main; })) << "not in front";
    GetWindowRect(main, &rect);
    EXPECT_EQ(rect.right - rect.left, 776);
    EXPECT_EQ(VisibleForms(), 1);

    // The first copy runs on, and ends as ever.
    PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(first.ExitCode(30000), 0);
}

}  // namespace
