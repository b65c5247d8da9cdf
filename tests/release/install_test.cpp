// The release installer, run as an administrator's script runs it, in a Wine prefix of its own:
// silent install, what it puts down (files, shortcuts, the Add/Remove Programs entry), the
// installed program starting, an install over it into another folder, and the silent uninstall.
// JV_SETUP names the installer (a Unix path); install_test.sh makes the prefix.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/child_process.h"

namespace {

using apptest::Process;

const wchar_t kEntryKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Jorvane";
// Where 64-bit Windows keeps a 32-bit program's entry; Add/Remove Programs lists both views.
const wchar_t kEntryKey32On64[] = L"Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Jorvane";
const wchar_t* const kInstalledFiles[] = {L"Jorvane.exe", L"README.txt", L"uninst.exe"};

std::wstring Folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring InstallerPath()
{
    const char* setup = std::getenv("JV_SETUP");
    return setup ? apptest::WindowsPath(setup) : std::wstring();
}

// Runs a command line to its end; its exit code, or -1.
long RunToEnd(const std::wstring& commandLine)
{
    Process process(commandLine);
    return process.ExitCode(180000);
}

bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 600; ++i) {
        if (done())
            return true;
        Sleep(100);
    }
    return false;
}

// The entry as 32-bit programs see it, and as 64-bit ones do.
bool EntryExists(REGSAM view, const wchar_t* key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | view, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}
bool AnyEntry()
{
    return EntryExists(KEY_WOW64_32KEY, kEntryKey) || EntryExists(KEY_WOW64_64KEY, kEntryKey) ||
           EntryExists(KEY_WOW64_64KEY, kEntryKey32On64);
}

std::optional<std::wstring> EntryText(const wchar_t* name)
{
    wchar_t value[1024] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kEntryKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<DWORD> EntryNumber(const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kEntryKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// The file a shortcut starts, or the empty text.
std::wstring ShortcutTarget(const std::wstring& link)
{
    std::wstring target;
    IShellLinkW* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink))))
        return target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) && SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0)))
            target = path;
        file->Release();
    }
    shellLink->Release();
    return target;
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

bool IsForm(HWND window)
{
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    return wcscmp(cls, L"JvForm") == 0;
}

class Installer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(InstallerPath().empty()) << "JV_SETUP names no installer";
        ASSERT_TRUE(Exists(InstallerPath())) << "no installer at JV_SETUP";
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override { CoUninitialize(); }

    const std::wstring startMenuLink = Folder(CSIDL_COMMON_PROGRAMS) + L"\\Jorvane.lnk";
    const std::wstring desktopLink = Folder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Jorvane.lnk";

    // Everything one installation in folder consists of.
    void ExpectInstalledIn(const std::wstring& folder)
    {
        for (const wchar_t* name : kInstalledFiles)
            EXPECT_TRUE(Exists(folder + L"\\" + name)) << "missing: " << testing::PrintToString(std::wstring(name));
        const std::wstring program = folder + L"\\Jorvane.exe";
        EXPECT_TRUE(SamePath(ShortcutTarget(startMenuLink), program)) << "Start menu shortcut";
        EXPECT_TRUE(SamePath(ShortcutTarget(desktopLink), program)) << "desktop shortcut";

        // Only the 32-bit view holds the entry: on 64-bit Windows, under WOW6432Node.
        EXPECT_TRUE(EntryExists(KEY_WOW64_64KEY, kEntryKey32On64));
        EXPECT_FALSE(EntryExists(KEY_WOW64_64KEY, kEntryKey));
        EXPECT_EQ(EntryText(L"DisplayName").value_or(L"-"), L"Jorvane");
        EXPECT_EQ(EntryText(L"DisplayVersion").value_or(L"-"), JV_VERSION);
        EXPECT_EQ(EntryText(L"Publisher").value_or(L"-"), L"Jorvane论坛");
        EXPECT_TRUE(SamePath(EntryText(L"DisplayIcon").value_or(L"-"), program + L",0"));
        EXPECT_TRUE(SamePath(EntryText(L"InstallLocation").value_or(L"-"), folder));
        EXPECT_TRUE(SamePath(EntryText(L"UninstallString").value_or(L"-"), L"\"" + folder + L"\\uninst.exe\""));
        EXPECT_TRUE(SamePath(EntryText(L"QuietUninstallString").value_or(L"-"), L"\"" + folder + L"\\uninst.exe\" /S"));
        // In KB: at least the program's own size.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        GetFileAttributesExW(program.c_str(), GetFileExInfoStandard, &data);
        const DWORD programKb = data.nFileSizeLow / 1024;
        EXPECT_GE(EntryNumber(L"EstimatedSize").value_or(0), programKb);
        EXPECT_LT(EntryNumber(L"EstimatedSize").value_or(0), programKb + 1024);
        EXPECT_EQ(EntryNumber(L"NoModify").value_or(0), 1u);
        EXPECT_EQ(EntryNumber(L"NoRepair").value_or(0), 1u);
    }
};

TEST_F(Installer, InstallsRunsMovesAndUninstallsSilently)
{
    const std::wstring standard = Folder(CSIDL_PROGRAM_FILESX86) + L"\\Jorvane";
    const std::wstring chosen = L"C:\\Jorvane Tutorials";
    ASSERT_FALSE(Exists(standard));
    ASSERT_FALSE(AnyEntry());

    // Per machine, into the 32-bit program files folder.
    ASSERT_EQ(RunToEnd(L"\"" + InstallerPath() + L"\" /S"), 0);
    {
        SCOPED_TRACE("first install");
        ExpectInstalledIn(standard);
    }

    // The installed program starts and shows its main window; Esc ends it.
    {
        Process program(L"\"" + standard + L"\\Jorvane.exe\"");
        ASSERT_TRUE(program.Started());
        HWND main = nullptr;
        WaitFor([&] { return (main = apptest::FindProcessWindow(program.Id(), &IsForm)) != nullptr; });
        ASSERT_NE(main, nullptr) << "no main window";
        RECT rect{};
        GetWindowRect(main, &rect);
        EXPECT_EQ(rect.right - rect.left, 776);
        EXPECT_EQ(rect.bottom - rect.top, 510);
        PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_EQ(program.ExitCode(30000), 0);
    }

    // Installing again, into a folder of the user's choice, first uninstalls the copy there was:
    // its files go, a file of the user's in its folder stays, and so does that folder.
    const std::wstring usersFile = standard + L"\\notes.txt";
    HANDLE notes = CreateFileW(usersFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(notes, INVALID_HANDLE_VALUE);
    CloseHandle(notes);
    ASSERT_EQ(RunToEnd(L"\"" + InstallerPath() + L"\" /S /D=" + chosen), 0);
    {
        SCOPED_TRACE("install into a chosen folder over the first");
        ExpectInstalledIn(chosen);
        for (const wchar_t* name : kInstalledFiles)
            EXPECT_FALSE(Exists(standard + L"\\" + name))
                << "left behind: " << testing::PrintToString(std::wstring(name));
        EXPECT_TRUE(Exists(usersFile));
    }

    // The silent uninstall, as Add/Remove Programs' quiet string runs it. The uninstaller carries on
    // from a copy of itself in the temporary folder, so its end is the entry and files going.
    const std::wstring quiet = EntryText(L"QuietUninstallString").value_or(L"");
    ASSERT_FALSE(quiet.empty());
    ASSERT_EQ(RunToEnd(quiet), 0);
    EXPECT_TRUE(WaitFor([&] { return !AnyEntry() && !Exists(chosen); })) << "uninstall did not finish";
    EXPECT_FALSE(AnyEntry());
    EXPECT_FALSE(Exists(chosen));
    EXPECT_FALSE(Exists(startMenuLink));
    EXPECT_FALSE(Exists(desktopLink));
    EXPECT_TRUE(Exists(usersFile));
}

}  // namespace
