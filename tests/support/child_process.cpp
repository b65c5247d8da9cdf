/*
 * Helpers for driving the program as a separate process under Wine. Process starts a command line
 * and owns its handles. ProcessWindows and FindProcessWindow enumerate that process's visible
 * top-level windows through a filter. WaitFor polls a condition until it holds or the time runs
 * out. WaitForCatalog builds on these: it keeps looking for the first visible tree view and list
 * view under a window until the tree holds enough nodes. Xdotool launches the Unix tool through
 * its Z: path and does not wait for it.
 */
#include "tests/support/child_process.h"

#include <commctrl.h>

namespace apptest {

// Adds the Z: prefix and turns each '/' into '\\', so "/tmp/a" becomes "Z:\\tmp\\a". Each byte is
// widened on its own, without any code page conversion.
std::wstring WindowsPath(const char* unixPath)
{
    std::wstring path = L"Z:";
    for (const char* p = unixPath; *p; ++p)
        path += *p == '/' ? L'\\' : wchar_t(*p);
    return path;
}

namespace {

// Carries state through EnumWindows' LPARAM: the process to match, the filter, and the windows
// collected in enumeration order.
struct WindowSearch {
    DWORD process;
    bool (*accept)(HWND);
    std::vector<HWND> found;
};

BOOL CALLBACK SearchWindow(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // The filter runs last, and only for visible windows that belong to the process.
    if (owner == search->process && IsWindowVisible(window) && search->accept(window))
        search->found.push_back(window);
    // Returning TRUE keeps the enumeration going, so every top-level window is visited instead of
    // stopping at the first match.
    return TRUE;
}

}  // namespace

std::vector<HWND> ProcessWindows(DWORD process, bool (*accept)(HWND window))
{
    WindowSearch search{process, accept, {}};
    EnumWindows(&SearchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindProcessWindow(DWORD process, bool (*accept)(HWND window))
{
    const std::vector<HWND> found = ProcessWindows(process, accept);
    return found.empty() ? nullptr : found.front();
}

// Polls 20 times a second for `seconds` seconds, then asks once more, so a condition that turns
// true during the last sleep still counts. With seconds at 0 or below it asks only once.
bool WaitFor(const std::function<bool()>& done, int seconds)
{
    for (int i = 0; i < seconds * 20; ++i) {
        if (done())
            return true;
        Sleep(50);
    }
    return done();
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

bool IsForm(HWND window)
{
    return ClassOf(window) == L"JvForm";
}

bool IsDialog(HWND window)
{
    return ClassOf(window) == L"#32770";
}

namespace {

struct ChildSearch {
    const wchar_t* cls;
    std::vector<HWND> found;
};

// EnumChildWindows visits every descendant, not just direct children, so grandchildren of the
// matching class are collected too.
BOOL CALLBACK CollectChild(HWND child, LPARAM data)
{
    auto* search = reinterpret_cast<ChildSearch*>(data);
    if (IsWindowVisible(child) && ClassOf(child) == search->cls)
        search->found.push_back(child);
    return TRUE;
}

const wchar_t kXdotool[] = L"Z:\\usr\\bin\\xdotool";

}  // namespace

std::vector<HWND> VisibleChildren(HWND parent, const wchar_t* cls)
{
    ChildSearch search{cls, {}};
    EnumChildWindows(parent, &CollectChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The lambda reassigns tree and list on each poll, so after a false result they hold whatever was
// found last, which may be nullptr. TVM_GETCOUNT counts every node, and the count must exceed
// `nodes`, so the default of 0 needs at least one node.
bool WaitForCatalog(HWND window, HWND& tree, HWND& list, LRESULT nodes)
{
    return WaitFor([&] {
        const auto trees = VisibleChildren(window, WC_TREEVIEWW);
        const auto lists = VisibleChildren(window, WC_LISTVIEWW);
        tree = trees.empty() ? nullptr : trees[0];
        list = lists.empty() ? nullptr : lists[0];
        return tree && list && SendMessageW(tree, TVM_GETCOUNT, 0, 0) > nodes;
    });
}

bool HaveXdotool()
{
    return GetFileAttributesW(kXdotool) != INVALID_FILE_ATTRIBUTES;
}

// Both handles are closed as soon as the process starts; nothing waits for xdotool or reads its
// exit code.
void Xdotool(const std::wstring& arguments)
{
    std::wstring command = std::wstring(kXdotool) + L" " + arguments;
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        if (process.hThread)
            CloseHandle(process.hThread);
        if (process.hProcess)
            CloseHandle(process.hProcess);
    }
}

// The command line is taken by value because CreateProcessW may write into the buffer it is given.
Process::Process(std::wstring commandLine)
{
    STARTUPINFOW startup{sizeof startup};
    started_ =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_);
}

Process::~Process()
{
    if (!started_)
        return;
    // A zero-timeout wait that times out means the process is still running; only then is it
    // terminated, with exit code 99.
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(info_.hProcess, 99);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

long Process::ExitCode(DWORD milliseconds)
{
    // Returns -1 both when the process never started and when it has not exited within the wait.
    if (!started_ || WaitForSingleObject(info_.hProcess, milliseconds) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return long(code);
}

}  // namespace apptest
