// Running the program, or a stand-in for it, as a process of its own under test.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace apptest {

// A build path (Unix form, as CMake gives it) as Wine's Z: drive sees it.
std::wstring WindowsPath(const char* unixPath);

// The visible top-level windows of the process that accept takes, topmost first.
std::vector<HWND> ProcessWindows(DWORD process, bool (*accept)(HWND window));
// The topmost of them; nullptr when there is none now.
HWND FindProcessWindow(DWORD process, bool (*accept)(HWND window));

// Whether done() turns true within the time, asked every 50 ms.
bool WaitFor(const std::function<bool()>& done, int seconds = 60);
// A window's class name.
std::wstring ClassOf(HWND window);
// The toolkit's forms and the system's message boxes, by their window classes.
bool IsForm(HWND window);
bool IsDialog(HWND window);
// The visible descendants of a window of one class.
std::vector<HWND> VisibleChildren(HWND parent, const wchar_t* cls);
// Waits until the window shows a category tree of more than `nodes` nodes beside a tutorial list,
// and gives both; false when the catalog never arrives.
bool WaitForCatalog(HWND window, HWND& tree, HWND& list, LRESULT nodes = 0);

// Real input on the X display Wine draws on, through the Unix program xdotool: whether it is
// installed, and running it with arguments ("key Tab", "mousemove 10 20"). Wine starts a Unix
// program without a handle to wait on: the caller waits for what the input does.
bool HaveXdotool();
void Xdotool(const std::wstring& arguments);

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
