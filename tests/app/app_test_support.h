// Helpers for driving the program's real windows in-process: pumping messages, clicking by
// form name, and recording what the windows ask of the shell.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "tests/support/child_process.h"
#include "tests/support/message_pump.h"
#include "text/code_page.h"
#include "ui/custom_control.h"
#include "ui/form.h"
#include "ui/window_text.h"
#include "win/replace.h"

namespace apptest {

using testsupport::PostClick;
// The rectangle of a window relative to its parent's client area.
using ui::RectInParent;
// The colour at a point of a window's client area, once what it has to paint is painted.
COLORREF Pixel(HWND window, int x, int y);
// Every pixel of a window's client area, row by row, once what it has to paint is painted.
std::vector<COLORREF> Snapshot(HWND window);
// A window's text as code page 936 bytes.
inline std::string WindowText(HWND window)
{
    return jv::Narrow(ui::WindowText(window));
}
// The first node of a tree view, in document order, whose text is exactly text; nullptr if none.
HTREEITEM FindTreeNode(HWND tree, const std::string& text);

// Captures OpenUrl and ShowMessage calls while alive, restoring the system versions after.
class ShellRecorder {
public:
    ShellRecorder();
    ~ShellRecorder();
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;

    std::vector<std::string> urls;
    int answer = IDOK;  // the button every recorded message box returns
    struct Message {
        std::string text, title;
        unsigned flags;
    };
    std::vector<Message> messages;
    std::vector<int> endCodes;

private:
    jv::Replace<app::OpenUrlFunction> openUrl_;
    jv::Replace<app::MessageBoxFunction> messageBox_;
    jv::Replace<app::EndProgramFunction> endProgram_;
};

// The keys this thread has taken from its queue, counted by a keyboard hook while it lives: what a
// test waits for after xdotool, whose keys arrive whenever the X server and Wine pass them on.
class KeyWatch {
public:
    KeyWatch();
    ~KeyWatch();
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;

    int presses = 0;  // key-downs, auto-repeats left out
    int repeats = 0;  // key-downs the keyboard's auto-repeat sent
    int releases = 0;
    // Only this key counts; 0: every key.
    UINT only = 0;

private:
    HHOOK hook_ = nullptr;
};

// Types keys through the X server (xdotool's key names: L"Tab", L"shift+Tab Return") and handles
// this thread's messages until the last one's release has reached it, then what that queued; false
// when it has not within the time.
bool TypeKeys(const std::wstring& keys, int milliseconds = 20000);

// Waits, dispatching nothing, until a catalog load's arrival is queued for this thread; false when
// none is within the time.
bool WaitForQueuedArrival(int milliseconds = 20000);

// Runs action from inside whatever message loop is running after delay milliseconds.
void RunSoon(int delayMilliseconds, std::function<void()> action);

}  // namespace apptest
