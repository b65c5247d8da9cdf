#include "app/shell_services.h"

#include <windows.h>

#include "app/startup.h"
#include "text/code_page.h"
#include "win/system_library.h"

namespace app {

OpenUrlFunction openUrlImpl = &SystemOpenUrl;
MessageBoxFunction messageBoxImpl = &SystemMessageBox;

void OpenUrl(const std::string& url)
{
    openUrlImpl(url);
}

int ShowMessage(const std::string& text, const std::string& title, unsigned flags)
{
    return messageBoxImpl(text, title, flags);
}

void SystemOpenUrl(const std::string& url)
{
    // shell32 is loaded when a URL is first opened rather than with the program: most runs open
    // none, and loading it costs start-up time.
    using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    static const auto shellExecute =
        jv::SystemFunction<ShellExecuteFunction>(jv::LoadSystemLibrary("shell32.dll"), "ShellExecuteW");
    if (shellExecute)
        shellExecute(nullptr, L"open", jv::Widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

int SystemMessageBox(const std::string& text, const std::string& title, unsigned flags)
{
    return MessageBoxW(nullptr, jv::Widen(text).c_str(), jv::Widen(title).c_str(), flags | MB_TASKMODAL);
}

}  // namespace app
