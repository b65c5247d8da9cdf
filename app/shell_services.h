// What the windows ask of the system shell and the user: opening a URL with the shell's open
// action, showing a task-modal message box and ending the program. Tests replace the function pointers for a scope
// (jv::Replace) to watch these calls; the program never changes them.
#pragma once

#include <cstdint>
#include <string>

namespace app {

using OpenUrlFunction = void (*)(const std::string& url);
using MessageBoxFunction = int (*)(const std::string& text, const std::string& title, unsigned flags);
using EndProgramFunction = void (*)(int exitCode);
// The shell's open action on a URL (UTF-16): ShellExecuteW's result, above 32 when it worked; 0
// where the system has no ShellExecuteW.
using ShellOpenFunction = std::intptr_t (*)(const std::wstring& url);

extern OpenUrlFunction openUrlImpl;
extern MessageBoxFunction messageBoxImpl;
extern EndProgramFunction endProgramImpl;
extern ShellOpenFunction shellOpenImpl;

// Ends the program at once: exit routines, UI layer release, process exit with the code.
// It asks nothing, raises no close event and waits for no worker thread.
void EndProgram(int exitCode);

// Opens the URL in the default browser. Where the shell cannot (no browser registered, a link
// too long for it), a window says so in Chinese and shows the address, selectable for copying.
void OpenUrl(const std::string& url);
// A task-modal message box without owner; returns the button chosen. Once it closes, the window
// that was active is active again, with the focus on the control that had it.
int ShowMessage(const std::string& text, const std::string& title, unsigned flags);

void SystemOpenUrl(const std::string& url);
int SystemMessageBox(const std::string& text, const std::string& title, unsigned flags);
std::intptr_t SystemShellOpen(const std::wstring& url);

// The window saying that the browser could not be opened: the address in a read-only field,
// selected, and an OK button; modal to the active window. Returns once it is closed.
void ShowOpenUrlFailed(const std::string& url);

}  // namespace app
