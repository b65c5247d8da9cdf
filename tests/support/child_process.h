// Running the program, or a stand-in for it, as a process of its own under test.
#pragma once

#include <windows.h>

#include <string>

namespace apptest {

// A build path (Unix form, as CMake gives it) as Wine's Z: drive sees it.
std::wstring WindowsPath(const char* unixPath);

// A visible top-level window of the process that accept takes; nullptr when there is none now.
HWND FindProcessWindow(DWORD process, bool (*accept)(HWND window));

// A started process, terminated (if still running) and closed when the scope ends.
class Process {
public:
    explicit Process(std::wstring commandLine);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return started_; }
    DWORD Id() const { return info_.dwProcessId; }
    HANDLE Handle() const { return info_.hProcess; }
    // The exit code, or -1 when the process is still running after the wait.
    long ExitCode(DWORD milliseconds);

private:
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

}  // namespace apptest
