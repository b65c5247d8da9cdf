// Every way of ending the program ends it with exit code 0 and ExitCleanup run exactly once,
// observed on real processes: the real Jorvane.exe, and a program that runs the same start-up
// sequence and reports how often ExitCleanup ran.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/child_process.h"

namespace {

using apptest::Process;
using apptest::WindowsPath;

// Matches only a window whose class name is exactly JvForm; a longer class name is cut to 15
// characters by the 16-character buffer, so it cannot compare equal.
bool IsForm(HWND window)
{
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    return wcscmp(cls, L"JvForm") == 0;
}

// Polls up to 300 times, 50 ms apart (about 15 seconds), for a JvForm window of the given process,
// and gives nullptr if none appears in that time.
HWND WaitForMainWindow(DWORD process)
{
    for (int i = 0; i < 300; ++i) {
        if (HWND found = apptest::FindProcessWindow(process, &IsForm))
            return found;
        Sleep(50);
    }
    return nullptr;
}

// The innermost visible child under a point of the window's client area.
HWND DeepestChildAt(HWND window, POINT point)
{
    // Goes down one level per pass: each child found under the point becomes the window asked
    // next. The loop ends at a window with no visible child there, or returns the start window
    // when it has none.
    for (;;) {
        HWND child = ChildWindowFromPointEx(window, point, CWP_SKIPINVISIBLE);
        if (!child || child == window)
            return window;
        // The point must be moved into the child's client coordinates before the next
        // ChildWindowFromPointEx, which reads it relative to the window it is given.
        MapWindowPoints(window, child, &point, 1);
        window = child;
    }
}

TEST(Ending, RealProgramEndsWithCodeZeroOnEscAndOnTheCloseButton)
{
    for (const char* way : {"esc", "close"}) {
        SCOPED_TRACE(way);
        Process program(L"\"" + WindowsPath(JV_PROGRAM) + L"\"");
        ASSERT_TRUE(program.Started());
        HWND main = WaitForMainWindow(program.Id());
        ASSERT_NE(main, nullptr);
        RECT rect;
        GetWindowRect(main, &rect);
        // The outer size of the main window must be exactly 776 by 510.
        EXPECT_EQ(rect.right - rect.left, 776);
        EXPECT_EQ(rect.bottom - rect.top, 510);
        if (std::string(way) == "esc") {
            PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 0);
        } else {
            // The close button is reached by position: client point 756,12 must land on some child
            // rather than on the main window itself.
            HWND close = DeepestChildAt(main, POINT{756, 12});
            ASSERT_NE(close, main);
            wchar_t caption[8] = {};
            GetWindowTextW(close, caption, 8);
            EXPECT_EQ(std::wstring(caption), L"\u00D7");
            // A down and an up at 3,3 in the button's own coordinates make one click.
            PostMessageW(close, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
            PostMessageW(close, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        }
        // A process that has not ended within 20 seconds gives -1 here and fails the check.
        EXPECT_EQ(program.ExitCode(20000), 0);
    }
}

TEST(Ending, ExitCleanupRunsOnceOnEveryWayOfEnding)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    for (const wchar_t* way : {L"esc", L"close", L"destroy"}) {
        SCOPED_TRACE(std::string(way, way + wcslen(way)));
        // One report file per way of ending. It is deleted beforehand so that a report left by an
        // earlier run cannot pass for this one.
        std::wstring report = std::wstring(temp) + L"jv_ending_" + way + L".txt";
        DeleteFileW(report.c_str());
        Process child(L"\"" + WindowsPath(JV_ENDING_CHILD) + L"\" " + way + L" \"" + report + L"\"");
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.ExitCode(20000), 0);
        FILE* file = _wfopen(report.c_str(), L"r");
        // The file exists only if the child's reporter ran among the exit routines.
        ASSERT_NE(file, nullptr) << "the exit routines did not run";
        int runs = -1, textLeft = -1;
        // Only the first two of the child's four numbers are read here: ExitCleanup's run count
        // and the bytes left in the two strings.
        EXPECT_EQ(std::fscanf(file, "%d %d", &runs, &textLeft), 2);
        std::fclose(file);
        DeleteFileW(report.c_str());
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(textLeft, 0) << "CatalogText and CurrentCategory released";
    }
}

TEST(Ending, ADownloadUnderWayNeitherHoldsTheEndNorReachesTheCatalog)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    for (const wchar_t* way : {L"esc", L"close"}) {
        for (const wchar_t* download : {L"stalled", L"late"}) {
            const std::wstring name = std::wstring(way) + L" " + download;
            SCOPED_TRACE(std::string(name.begin(), name.end()));
            std::wstring report = std::wstring(temp) + L"jv_ending_" + way + L"_" + download + L".txt";
            DeleteFileW(report.c_str());
            // The fourth argument makes the child start a catalog download, served on loopback,
            // that either never answers or answers a second after the request.
            Process child(L"\"" + WindowsPath(JV_ENDING_CHILD) + L"\" " + way + L" \"" + report + L"\" " + download);
            ASSERT_TRUE(child.Started());
            // Well within the download's own 30-second limit: nobody waits for the worker.
            EXPECT_EQ(child.ExitCode(15000), 0);
            FILE* file = _wfopen(report.c_str(), L"r");
            ASSERT_NE(file, nullptr) << "the exit routines did not run";
            int runs = -1, textLeft = -1, answers = -1, treeNodes = -1;
            EXPECT_EQ(std::fscanf(file, "%d %d %d %d", &runs, &textLeft, &answers, &treeNodes), 4);
            std::fclose(file);
            DeleteFileW(report.c_str());
            EXPECT_EQ(runs, 1);
            // With late the server answers once, after ExitCleanup has run; with stalled it never
            // answers.
            EXPECT_EQ(answers, std::wstring(download) == L"late" ? 1 : 0) << "the catalog was answered";
            EXPECT_EQ(textLeft, 0) << "the late catalog reached CatalogText";
            EXPECT_EQ(treeNodes, 0) << "the late catalog reached the tree";
        }
    }
}

}  // namespace
