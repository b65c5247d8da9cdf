// What the windows ask of the system shell and the user: opening a URL with the shell's open
// action and showing a task-modal message box. Tests replace the function pointers for a scope
// (jv::Replace) to watch these calls; the program never changes them.
#pragma once

#include <string>

namespace app {

using OpenUrlFunction = void (*)(const std::string& url);
using MessageBoxFunction = int (*)(const std::string& text, const std::string& title, unsigned flags);
using EndProgramFunction = void (*)(int exitCode);

extern OpenUrlFunction openUrlImpl;
extern MessageBoxFunction messageBoxImpl;
extern EndProgramFunction endProgramImpl;

// Opens the URL in the default browser; the result is not looked at.
void OpenUrl(const std::string& url);
// A task-modal message box without owner; returns the button chosen.
int ShowMessage(const std::string& text, const std::string& title, unsigned flags);

void SystemOpenUrl(const std::string& url);
int SystemMessageBox(const std::string& text, const std::string& title, unsigned flags);

}  // namespace app
