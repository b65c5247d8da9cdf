// The release installer, run as an administrator's script runs it, in a Wine prefix of its own:
// silent install, what it puts down (files, shortcuts, the Add/Remove Programs entry, signatures),
// the installed program starting and blocking install and uninstall while it runs, an install over
// it into another folder that never runs the old copy's (replaced) uninstaller, a folder that
// cannot be made ready leaving the installed copy whole, an installed copy whose program cannot go, a
// folder with files of its own getting a Jorvane sub-folder and keeping its permissions, an upgrade
// in place keeping the desktop choice, and the silent uninstall. Then folders above the install
// folder that others control, refused; the folders the installer makes above it; a package file
// that cannot be deleted for renewal. install_test.sh makes, in the prefix, the folders whose owner
// or access list Wine takes from the Unix file (JV_WINE_PARENTS). JV_SETUP names the installer (a
// Unix path; a signed build), JV_MARKER_UNINSTALLER a program that writes the file
// JV_UNINSTALLER_MARKER names when it runs; install_test.sh makes the prefix.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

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

std::wstring PathFromEnvironment(const char* name)
{
    const char* path = std::getenv(name);
    return path ? apptest::WindowsPath(path) : std::wstring();
}
std::wstring InstallerPath()
{
    return PathFromEnvironment("JV_SETUP");
}

// Exit codes the installer and the uninstaller document.
constexpr long kExitRunning = 32;
constexpr long kExitFailed = 1603;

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

// Whether a program file carries an Authenticode signature (its certificate table).
bool HasSignature(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    std::vector<char> bytes(4096);
    DWORD read = 0;
    const bool ok = GetFileSizeEx(file, &size) && ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr);
    CloseHandle(file);
    if (!ok || read < 64)
        return false;
    const DWORD peOffset = *reinterpret_cast<const DWORD*>(&bytes[0x3C]);
    if (peOffset + sizeof(IMAGE_NT_HEADERS32) > read)
        return false;
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS32*>(&bytes[peOffset]);
    const IMAGE_DATA_DIRECTORY& table = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY];
    return table.VirtualAddress != 0 && table.Size != 0 && table.VirtualAddress + table.Size <= size.QuadPart;
}

// A file's or folder's owner and access list, read back.
struct Permissions {
    bool read = false;
    std::wstring sddl;                      // for messages
    bool ownerIsAdmins = false;             // owner: BUILTIN\Administrators
    bool isProtected = false;               // inherits nothing from its folder
    std::map<std::wstring, DWORD> allowed;  // account SID text -> access allowed
    bool denies = false;                    // any access-denied entry
};

std::wstring SidText(PSID sid)
{
    std::wstring text;
    wchar_t* s = nullptr;
    if (ConvertSidToStringSidW(sid, &s)) {
        text = s;
        LocalFree(s);
    }
    return text;
}

Permissions ReadPermissions(const std::wstring& path)
{
    Permissions p;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &owner, nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS)
        return p;
    p.read = true;
    wchar_t* text = nullptr;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
            sd, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr)) {
        p.sddl = text;
        LocalFree(text);
    }
    p.ownerIsAdmins = owner && SidText(owner) == L"S-1-5-32-544";
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(sd, &control, &revision);
    p.isProtected = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            continue;
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
            p.allowed[SidText(const_cast<DWORD*>(&allowed->SidStart))] |= allowed->Mask;
        } else if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
            p.denies = true;
        }
    }
    LocalFree(sd);
    return p;
}

const wchar_t kSystem[] = L"S-1-5-18";
const wchar_t kAdmins[] = L"S-1-5-32-544";
const wchar_t kUsers[] = L"S-1-5-32-545";
constexpr DWORD kReadAndRun = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
constexpr DWORD kAnyChange = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                             FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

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

    // Everything one installation in folder consists of; the desktop shortcut as chosen.
    void ExpectInstalledIn(const std::wstring& folder, bool desktop)
    {
        for (const wchar_t* name : kInstalledFiles)
            EXPECT_TRUE(Exists(folder + L"\\" + name)) << "missing: " << testing::PrintToString(std::wstring(name));
        const std::wstring program = folder + L"\\Jorvane.exe";
        EXPECT_TRUE(SamePath(ShortcutTarget(startMenuLink), program)) << "Start menu shortcut";
        if (desktop)
            EXPECT_TRUE(SamePath(ShortcutTarget(desktopLink), program)) << "desktop shortcut";
        else
            EXPECT_FALSE(Exists(desktopLink)) << "desktop shortcut not chosen";
        EXPECT_EQ(EntryNumber(L"DesktopShortcut").value_or(9), desktop ? 1u : 0u);
        // The build under test is signed: the program and the uninstaller that the installer wrote.
        EXPECT_TRUE(HasSignature(program)) << "Jorvane.exe unsigned";
        EXPECT_TRUE(HasSignature(folder + L"\\uninst.exe")) << "uninst.exe unsigned";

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

    // The installation in folder is there, untouched by a refused or stopped run.
    void ExpectStillInstalledIn(const std::wstring& folder)
    {
        for (const wchar_t* name : kInstalledFiles)
            EXPECT_TRUE(Exists(folder + L"\\" + name)) << "gone: " << testing::PrintToString(std::wstring(name));
        EXPECT_TRUE(SamePath(EntryText(L"InstallLocation").value_or(L"-"), folder)) << "entry gone or moved";
        EXPECT_TRUE(Exists(startMenuLink));
    }
};

// Only administrators and SYSTEM may change the folder and, through what it passes on, what it
// holds; users may read and run.
void ExpectLockedDown(const std::wstring& folder)
{
    const Permissions p = ReadPermissions(folder);
    ASSERT_TRUE(p.read) << "permissions cannot be read";
    SCOPED_TRACE(testing::PrintToString(p.sddl));
    EXPECT_TRUE(p.ownerIsAdmins);
    EXPECT_TRUE(p.isProtected) << "still inherits from its parent";
    EXPECT_FALSE(p.denies);
    EXPECT_EQ(p.allowed.size(), 3u);
    for (const auto& [sid, mask] : p.allowed) {
        if (sid == kSystem || sid == kAdmins)
            EXPECT_EQ(mask & FILE_ALL_ACCESS, DWORD(FILE_ALL_ACCESS)) << testing::PrintToString(sid);
        else
            EXPECT_EQ(mask & kAnyChange, 0u) << testing::PrintToString(sid) << " may change it";
    }
    EXPECT_EQ(p.allowed.count(kUsers) ? p.allowed.at(kUsers) & kReadAndRun : 0, kReadAndRun) << "users cannot run it";
}

bool RunsOnWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

void ExpectLockedDownOnWindows(const std::wstring& folder)
{
    if (RunsOnWine()) {
        std::printf("not checked: a folder's access list (Wine keeps only Unix mode bits, and its "
                    "SetNamedSecurityInfoW changes nothing)\n");
    } else {
        ExpectLockedDown(folder);
    }
}

bool MakeFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

// A file's size, or -1 when it is not there.
long long FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool WaitForMainWindow(Process& program, HWND* main)
{
    return WaitFor([&] { return (*main = apptest::FindProcessWindow(program.Id(), &IsForm)) != nullptr; });
}

TEST_F(Installer, InstallsRefusesWhileRunningMovesUpgradesAndUninstallsSilently)
{
    const std::wstring setup = L"\"" + InstallerPath() + L"\"";
    const std::wstring standard = Folder(CSIDL_PROGRAM_FILESX86) + L"\\Jorvane";
    const std::wstring chosen = L"C:\\Jorvane Tutorials";
    ASSERT_FALSE(Exists(standard));
    ASSERT_FALSE(AnyEntry());

    // Per machine, into the 32-bit program files folder, with a desktop shortcut by default.
    ASSERT_EQ(RunToEnd(setup + L" /S"), 0);
    {
        SCOPED_TRACE("first install");
        ExpectInstalledIn(standard, true);
        // Locked down in the program files folder too: a sub-folder there may have been opened.
        ExpectLockedDownOnWindows(standard);
    }

    // The installed program starts and shows its main window. While it runs, neither an install
    // over it nor its uninstaller changes anything: silent, they end with exit code 32.
    {
        Process program(L"\"" + standard + L"\\Jorvane.exe\"");
        ASSERT_TRUE(program.Started());
        HWND main = nullptr;
        ASSERT_TRUE(WaitForMainWindow(program, &main)) << "no main window";
        RECT rect{};
        GetWindowRect(main, &rect);
        EXPECT_EQ(rect.right - rect.left, 776);
        EXPECT_EQ(rect.bottom - rect.top, 510);

        EXPECT_EQ(RunToEnd(setup + L" /S /D=" + chosen), kExitRunning);
        EXPECT_FALSE(Exists(chosen));
        // In place (_?=), as an install over it runs it, so its own exit code comes back.
        EXPECT_EQ(RunToEnd(L"\"" + standard + L"\\uninst.exe\" /S _?=" + standard), kExitRunning);
        {
            SCOPED_TRACE("refused while running");
            ExpectStillInstalledIn(standard);
            EXPECT_TRUE(Exists(desktopLink));
        }
        PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_EQ(program.ExitCode(30000), 0);
    }

    // Installing again, into a folder of the user's choice and without the desktop shortcut, first
    // takes away the copy there was without running anything of it: a user may have replaced its
    // uninstaller (here with the marker program). Its files go, a file of the user's in its folder
    // stays, and so does that folder.
    const std::wstring usersFile = standard + L"\\notes.txt";
    ASSERT_TRUE(MakeFile(usersFile));
    const std::wstring marker = L"C:\\uninstaller-ran.txt";
    ASSERT_TRUE(SetEnvironmentVariableW(L"JV_UNINSTALLER_MARKER", marker.c_str()));
    const std::wstring markerProgram = PathFromEnvironment("JV_MARKER_UNINSTALLER");
    ASSERT_TRUE(Exists(markerProgram)) << "JV_MARKER_UNINSTALLER names no program";
    ASSERT_TRUE(CopyFileW(markerProgram.c_str(), (standard + L"\\uninst.exe").c_str(), FALSE));
    EXPECT_EQ(RunToEnd(setup + L" /S /NODESKTOP /D=" + chosen), 0);
    {
        SCOPED_TRACE("install into a chosen folder over the first");
        EXPECT_FALSE(Exists(marker)) << "the installed copy's uninstaller ran";
        ExpectInstalledIn(chosen, false);
        for (const wchar_t* name : kInstalledFiles) {
            EXPECT_FALSE(Exists(standard + L"\\" + name))
                << "left behind: " << testing::PrintToString(std::wstring(name));
        }
        EXPECT_TRUE(Exists(usersFile));
        ExpectLockedDownOnWindows(chosen);
    }

    // A folder that cannot be made ready stops the install before anything of the installed copy
    // is touched: it stays whole. Here the chosen folder and its Jorvane sub-folder both hold files
    // of their own. (Under Wine a lockdown never fails and NSIS itself turns a folder that cannot
    // be made into its default, so this is the way Wine lets preparation fail.)
    const std::wstring busy = L"C:\\Busy";
    ASSERT_TRUE(CreateDirectoryW(busy.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((busy + L"\\Jorvane").c_str(), nullptr));
    ASSERT_TRUE(MakeFile(busy + L"\\Jorvane\\other.txt"));
    EXPECT_EQ(RunToEnd(setup + L" /S /D=" + busy), kExitFailed);
    {
        SCOPED_TRACE("new folder not ready");
        ExpectStillInstalledIn(chosen);
        EXPECT_TRUE(HasSignature(chosen + L"\\uninst.exe"));
        EXPECT_FALSE(Exists(busy + L"\\Jorvane\\Jorvane"));
        EXPECT_FALSE(Exists(busy + L"\\Jorvane\\Jorvane.exe"));
    }

    // An installed copy whose program cannot go (held open, as when it runs in another session)
    // stops the install with nothing of it gone, and the folder made for the new copy goes again.
    const std::wstring elsewhere = L"C:\\Jorvane Elsewhere";
    {
        HANDLE held = CreateFileW((chosen + L"\\Jorvane.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(RunToEnd(setup + L" /S /D=" + elsewhere), kExitFailed);
        CloseHandle(held);
        SCOPED_TRACE("installed program held open");
        ExpectStillInstalledIn(chosen);
        EXPECT_FALSE(Exists(elsewhere));
    }

    // A folder with files of its own gets a Jorvane sub-folder, locked down; the folder and its
    // file keep their permissions (read back through the security API: on Wine they are the Unix
    // mode bits, which the installer could not change anyway) and their contents. The file bears a
    // name the package uses too, and stays the user's own (empty).
    const std::wstring tools = L"C:\\Tools";
    const std::wstring toolsFile = tools + L"\\README.txt";
    const std::wstring inside = tools + L"\\Jorvane";
    ASSERT_TRUE(CreateDirectoryW(tools.c_str(), nullptr));
    ASSERT_TRUE(MakeFile(toolsFile));
    const Permissions toolsBefore = ReadPermissions(tools);
    const Permissions toolsFileBefore = ReadPermissions(toolsFile);
    ASSERT_TRUE(toolsBefore.read && toolsFileBefore.read);
    EXPECT_EQ(RunToEnd(setup + L" /S /D=" + tools), 0);
    {
        SCOPED_TRACE("install into a folder with files of its own");
        ExpectInstalledIn(inside, false);
        EXPECT_EQ(FileSize(toolsFile), 0);
        EXPECT_EQ(ReadPermissions(tools).sddl, toolsBefore.sddl);
        EXPECT_EQ(ReadPermissions(toolsFile).sddl, toolsFileBefore.sddl);
        EXPECT_FALSE(Exists(chosen)) << "the installed copy's emptied folder stays";
        ExpectLockedDownOnWindows(inside);
    }

    // An upgrade where it lies (a folder holding only a Jorvane) stays there and keeps the choice
    // made before: still no desktop shortcut.
    EXPECT_EQ(RunToEnd(setup + L" /S"), 0);
    {
        SCOPED_TRACE("upgrade in place");
        ExpectInstalledIn(inside, false);
        EXPECT_FALSE(Exists(inside + L"\\Jorvane"));
    }

    // The silent uninstall, as Add/Remove Programs' quiet string runs it. The uninstaller carries on
    // from a copy of itself in the temporary folder, so its end is the entry and files going.
    const std::wstring quiet = EntryText(L"QuietUninstallString").value_or(L"");
    ASSERT_FALSE(quiet.empty());
    ASSERT_EQ(RunToEnd(quiet), 0);
    EXPECT_TRUE(WaitFor([&] { return !AnyEntry() && !Exists(inside); })) << "uninstall did not finish";
    EXPECT_FALSE(AnyEntry());
    EXPECT_FALSE(Exists(inside));
    EXPECT_FALSE(Exists(startMenuLink));
    EXPECT_FALSE(Exists(desktopLink));
    EXPECT_TRUE(Exists(usersFile));
    EXPECT_EQ(FileSize(toolsFile), 0);
    EXPECT_EQ(ReadPermissions(tools).sddl, toolsBefore.sddl);
    EXPECT_FALSE(Exists(marker));
}

// A folder whose access list lets Users do anything: on Windows, set here; under Wine, where an
// access list is the Unix mode, install_test.sh made it world-writable.
void OpenToUsers(const std::wstring& folder)
{
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;BU)(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)",
                                                              SDDL_REVISION_1, &sd, nullptr))
        return;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted);
    SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, dacl, nullptr);
    LocalFree(sd);
}

// Every folder above the install folder must be kept to administrators: one that another account
// owns, one whose access list lets others delete or rename what it holds, one that is a link to
// elsewhere, each refused with nothing made in it, whether the install folder is below it or the
// Jorvane sub-folder a folder with files of its own gets. The folders the installer makes above
// the install folder are locked down as it is. A package file that cannot be deleted for renewal
// (held open without sharing its deletion) stops the install.
TEST_F(Installer, KeepsEveryFolderAboveTheProgramToAdministrators)
{
    const std::wstring setup = L"\"" + InstallerPath() + L"\" /S /NODESKTOP /D=";
    const bool wineParents = std::getenv("JV_WINE_PARENTS") != nullptr;
    // Made by install_test.sh under Wine: C:\Others owned by another Unix account (Wine: Anonymous),
    // C:\Open writable by everyone (Wine: Everyone may delete), C:\Linked a symbolic link.
    const std::wstring others = L"C:\\Others", open = L"C:\\Open", linked = L"C:\\Linked";
    if (!wineParents) {
        ASSERT_TRUE(CreateDirectoryW(open.c_str(), nullptr));
        OpenToUsers(open);
    }
    // An old copy left unlocked, with one file of the user's besides: the new copy would go into
    // C:\Open\Jorvane.
    ASSERT_TRUE(MakeFile(open + L"\\Jorvane.exe"));
    ASSERT_TRUE(MakeFile(open + L"\\notes.txt"));
    struct Refused {
        const char* what;
        std::wstring folder;   // /D=
        std::wstring notMade;  // must not be there after
        bool windowsToo;       // the case can be made on Windows by this test
    } cases[] = {
        {"parent owned by another account", others + L"\\Jorvane", others + L"\\Jorvane", false},
        {"a folder with files of its own, owned by another account", others, others + L"\\Jorvane", false},
        {"parent that users may change", open + L"\\Jorvane", open + L"\\Jorvane", true},
        {"an old unlocked copy with a file of the user's", open, open + L"\\Jorvane", true},
        {"a missing folder under one that users may change", open + L"\\Deeper\\Jorvane", open + L"\\Deeper", true},
        {"parent that is a link to elsewhere", linked + L"\\Jorvane", linked + L"\\Jorvane", false},
    };
    for (const Refused& c : cases) {
        if (!wineParents && !c.windowsToo)
            continue;
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunToEnd(setup + c.folder), kExitFailed);
        EXPECT_FALSE(Exists(c.notMade));
        EXPECT_FALSE(AnyEntry());
    }
    if (!wineParents)
        std::printf("not checked on Windows here: a parent owned by another account, a parent that is a link\n");

    // Folders the installer makes above the install folder: made locked down, as the folder is.
    const std::wstring apps = L"C:\\Apps", tools = apps + L"\\Tools", inside = tools + L"\\Jorvane";
    ASSERT_EQ(RunToEnd(setup + inside), 0);
    {
        SCOPED_TRACE("folders made above");
        ExpectInstalledIn(inside, false);
        ExpectLockedDownOnWindows(apps);
        ExpectLockedDownOnWindows(tools);
        ExpectLockedDownOnWindows(inside);
    }

    // Renewal in place while a package file is held open (by a user, sharing writes but not its
    // deletion): the install stops, before anything goes, instead of writing into the file, which
    // would stay its owner's. Installed again once it is let go.
    for (const wchar_t* name : {L"uninst.exe", L"README.txt"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        const std::wstring held = inside + L"\\" + name;
        HANDLE handle = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        EXPECT_EQ(RunToEnd(setup + inside), kExitFailed);
        CloseHandle(handle);
        ExpectStillInstalledIn(inside);
        ASSERT_EQ(RunToEnd(setup + inside), 0);
        ExpectInstalledIn(inside, false);
    }

    const std::wstring quiet = EntryText(L"QuietUninstallString").value_or(L"");
    ASSERT_FALSE(quiet.empty());
    ASSERT_EQ(RunToEnd(quiet), 0);
    EXPECT_TRUE(WaitFor([&] { return !AnyEntry() && !Exists(inside); })) << "uninstall did not finish";
}

}  // namespace
