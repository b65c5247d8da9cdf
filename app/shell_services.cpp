#include "app/shell_services.h"

#include <windows.h>
#include <shellapi.h>

#include "app/startup.h"
#include "automation/code_page.h"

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
    ShellExecuteW(nullptr, L"open", jv::Widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

int SystemMessageBox(const std::string& text, const std::string& title, unsigned flags)
{
    return MessageBoxW(nullptr, jv::Widen(text).c_str(), jv::Widen(title).c_str(), flags | MB_TASKMODAL);
}

}  // namespace app
