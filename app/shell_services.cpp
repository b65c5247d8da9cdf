#include "app/shell_services.h"

#include <windows.h>

#include <vector>

#include "text/code_page.h"
#include "ui/form.h"
#include "ui/runtime.h"
#include "win/system_library.h"

namespace app {

OpenUrlFunction openUrlImpl = &SystemOpenUrl;
MessageBoxFunction messageBoxImpl = &SystemMessageBox;
ShellOpenFunction shellOpenImpl = &SystemShellOpen;
EndProgramFunction endProgramImpl = &ui::EndProgram;

void EndProgram(int exitCode)
{
    endProgramImpl(exitCode);
}

void OpenUrl(const std::string& url)
{
    openUrlImpl(url);
}

int ShowMessage(const std::string& text, const std::string& title, unsigned flags)
{
    return messageBoxImpl(text, title, flags);
}

std::intptr_t SystemShellOpen(const std::wstring& url)
{
    // shell32 is loaded when a URL is first opened rather than with the program: most runs open
    // none, and loading it costs start-up time.
    using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    static const auto shellExecute =
        jv::SystemFunction<ShellExecuteFunction>(jv::LoadSystemLibrary("shell32.dll"), "ShellExecuteW");
    if (!shellExecute)
        return 0;
    return reinterpret_cast<std::intptr_t>(
        shellExecute(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

void SystemOpenUrl(const std::string& url)
{
    // ShellExecuteW's result is an error code up to 32 (SE_ERR_NOASSOC, ERROR_FILE_NOT_FOUND, ...).
    if (shellOpenImpl(jv::Widen(url)) <= 32)
        ShowOpenUrlFailed(url);
}

int SystemMessageBox(const std::string& text, const std::string& title, unsigned flags)
{
    // A task-modal box disables the thread's windows while it is up, so when it closes the system
    // hands the activation elsewhere: under Wine to no window, on Windows often to another
    // program's. The form that was active takes it back.
    HWND active = GetActiveWindow();
    const int chosen = MessageBoxW(nullptr, jv::Widen(text).c_str(), jv::Widen(title).c_str(), flags | MB_TASKMODAL);
    if (ui::Form* form = ui::FormFromWindow(active))
        form->Reactivate();
    return chosen;
}

namespace {

constexpr WORD kAddressField = 100;

// An in-memory dialog template: DLGTEMPLATE, then each DLGITEMTEMPLATE on a DWORD boundary.
class DialogTemplate {
public:
    DialogTemplate(DWORD style, short width, short height, const std::wstring& caption, short pointSize,
                   const std::wstring& face)
    {
        Add32(style);
        Add32(0);  // extended style
        countAt_ = words_.size();
        Add16(0);  // item count, filled in by AddItem
        Add16(0);
        Add16(0);
        Add16(WORD(width));
        Add16(WORD(height));
        Add16(0);  // no menu
        Add16(0);  // the system's dialog class
        AddText(caption);
        Add16(WORD(pointSize));
        AddText(face);
    }

    void AddItem(DWORD style, short x, short y, short width, short height, WORD id, WORD atom, const std::wstring& text)
    {
        if (words_.size() % 2)
            Add16(0);
        Add32(style | WS_CHILD | WS_VISIBLE);
        Add32(0);
        for (short value : {x, y, width, height})
            Add16(WORD(value));
        Add16(id);
        Add16(0xFFFF);  // a predefined class, by its atom
        Add16(atom);
        AddText(text);
        Add16(0);  // no creation data
        ++words_[countAt_];
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Add16(WORD value) { words_.push_back(value); }
    void Add32(DWORD value)
    {
        Add16(LOWORD(value));
        Add16(HIWORD(value));
    }
    void AddText(const std::wstring& text)
    {
        words_.insert(words_.end(), text.begin(), text.end());
        Add16(0);
    }

    std::vector<WORD> words_;  // WORD-aligned storage; DWORD alignment of the items is kept by count
    size_t countAt_ = 0;
};

INT_PTR CALLBACK OpenFailedProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        HWND field = GetDlgItem(dialog, kAddressField);
        SetWindowTextW(field, reinterpret_cast<const wchar_t*>(lParam));
        // Selected and focused: Ctrl+C copies it at once.
        SendMessageW(field, EM_SETSEL, 0, -1);
        SetFocus(field);
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

void ShowOpenUrlFailed(const std::string& url)
{
    const std::wstring address = jv::Widen(url);
    // 260 x 74 dialog units: the explanation, the address in a read-only field that scrolls, OK.
    DialogTemplate dialog(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 260,
                          74, jv::Widen("无法打开浏览器"), 9, jv::Widen("微软雅黑"));
    dialog.AddItem(SS_LEFT | SS_NOPREFIX, 7, 7, 246, 20, WORD(-1), 0x0082,
                   jv::Widen("没能打开浏览器。请复制下面的地址，粘贴到浏览器的地址栏中打开："));
    dialog.AddItem(ES_LEFT | ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 31, 246, 14, kAddressField,
                   0x0081, L"");
    dialog.AddItem(BS_DEFPUSHBUTTON | WS_TABSTOP, 203, 53, 50, 14, IDOK, 0x0080, jv::Widen("确定"));
    HWND owner = GetActiveWindow();
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), owner, &OpenFailedProcedure,
                            reinterpret_cast<LPARAM>(address.c_str()));
}

}  // namespace app
