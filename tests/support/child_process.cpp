#include "tests/support/child_process.h"

namespace apptest {

std::wstring WindowsPath(const char* unixPath)
{
    std::wstring path = L"Z:";
    for (const char* p = unixPath; *p; ++p)
        path += *p == '/' ? L'\\' : wchar_t(*p);
    return path;
}

namespace {

struct WindowSearch {
    DWORD process;
    bool (*accept)(HWND);
    HWND found;
};

BOOL CALLBACK SearchWindow(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->process || !IsWindowVisible(window) || !search->accept(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindProcessWindow(DWORD process, bool (*accept)(HWND window))
{
    WindowSearch search{process, accept, nullptr};
    EnumWindows(&SearchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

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
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(info_.hProcess, 99);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

long Process::ExitCode(DWORD milliseconds)
{
    if (!started_ || WaitForSingleObject(info_.hProcess, milliseconds) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return long(code);
}

}  // namespace apptest
