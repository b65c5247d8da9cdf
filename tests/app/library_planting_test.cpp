// Libraries planted beside the program and in its current directory, under the names of the
// libraries it and the Flash host module load, are never loaded: the real Jorvane.exe is started
// from a folder holding them, shows its main window, loads the catalog and opens a tutorial in the
// player. Wine prefers its own builtin libraries; the overrides set here make it search as Windows
// does (the program's folder first for libraries that are not KnownDLLs).
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/fakes/http_server.h"
#include "tests/support/child_process.h"

namespace {

using apptest::Process;

// What the program and flash.dll load by name, or what those load, that Windows does not take from
// its system folder alone. Not here: the KnownDLLs (kernel32, user32, gdi32, ole32, oleaut32,
// shell32, msvcrt, ...), which Windows never looks for elsewhere; and version.dll, which Wine's own
// user32 imports (Windows' user32 does not), so Wine loads it before any code of the program runs.
const char* const kPlantedNames[] = {"atl",     "comctl32", "wininet", "uxtheme",  "shcore",   "mpr",      "actxprxy",
                                     "msimg32", "dwmapi",   "oleacc",  "urlmon",   "iertutil", "winmm",    "secur32",
                                     "userenv", "propsys",  "winhttp", "iphlpapi", "dnsapi",   "netapi32", "wtsapi32"};

// A catalog with one category of one tutorial and its play address.
const char kCatalog[] = "公告[*新手*|工具|*]\r\n"
                        "<工具>\r\n(101)_移动工具$<\r\n"
                        "_101_http://127.0.0.1/m/101.swf\\\r\n";

using apptest::IsDialog;
using apptest::IsForm;
using apptest::VisibleChildren;
using apptest::WaitFor;
using apptest::WaitForCatalog;

std::wstring Widen(const char* text)
{
    return std::wstring(text, text + strlen(text));
}

struct Module {
    std::wstring path;
    DWORD size;  // of its image in memory
};

// Every module the process has loaded.
std::vector<Module> LoadedModules(DWORD process)
{
    std::vector<Module> modules;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, process);
    if (snapshot == INVALID_HANDLE_VALUE)
        return modules;
    MODULEENTRY32W entry{sizeof entry};
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry))
        modules.push_back({entry.szExePath, entry.modBaseSize});
    CloseHandle(snapshot);
    return modules;
}

// The planted library's image size (SizeOfImage), which tells its image from another module
// listed under its path: Wine lists a builtin library that it found by a planted file's name
// under that file's path, although it loaded its own code.
DWORD ImageSize(const std::wstring& path)
{
    HMODULE image = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image)
        return 0;
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(image, &info, sizeof info);
    auto* base = static_cast<const BYTE*>(info.AllocationBase);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const DWORD size = nt->OptionalHeader.SizeOfImage;
    FreeLibrary(image);
    return size;
}

// A visible button of the window, found by its size at 96 DPI.
HWND SizedButton(HWND parent, int width, int height)
{
    for (HWND button : VisibleChildren(parent, L"Button")) {
        RECT r;
        GetWindowRect(button, &r);
        if (r.right - r.left == width && r.bottom - r.top == height)
            return button;
    }
    return nullptr;
}

bool StartsWith(const std::wstring& path, const std::wstring& folder)
{
    return path.size() > folder.size() && CompareStringOrdinal(path.c_str(), int(folder.size()), folder.c_str(),
                                                               int(folder.size()), TRUE) == CSTR_EQUAL;
}

class LibraryPlanting : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root = std::wstring(temp) + L"jv_planting_" + std::to_wstring(GetCurrentProcessId());
        programFolder = root + L"\\program\\";
        currentFolder = root + L"\\current\\";
        ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(programFolder.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(currentFolder.c_str(), nullptr));
        program = programFolder + L"Jorvane.exe";
        ASSERT_TRUE(CopyFileW(apptest::WindowsPath(JV_PROGRAM).c_str(), program.c_str(), FALSE));
        const std::wstring planted = apptest::WindowsPath(JV_PLANTED_LIBRARY);
        plantedSize = ImageSize(planted);
        ASSERT_NE(plantedSize, 0u);
        for (const char* name : kPlantedNames) {
            for (const std::wstring& folder : {programFolder, currentFolder})
                ASSERT_TRUE(CopyFileW(planted.c_str(), (folder + Widen(name) + L".dll").c_str(), FALSE));
        }
        // Wine takes its overrides from the environment the test started with (CMakeLists.txt):
        // native (the folders' copies) before builtin, Windows' search order.
        wchar_t overrides[2048] = {};
        GetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides, 2048);
        for (const char* name : kPlantedNames) {
            ASSERT_NE(std::wstring(overrides).find(Widen(name)), std::wstring::npos)
                << "WINEDLLOVERRIDES lacks " << name << ": " << testing::PrintToString(std::wstring(overrides));
        }
    }

    void TearDown() override
    {
        for (const std::wstring& folder : {programFolder, currentFolder}) {
            WIN32_FIND_DATAW found;
            HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
            for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found))
                DeleteFileW((folder + found.cFileName).c_str());
            if (search != INVALID_HANDLE_VALUE)
                FindClose(search);
            RemoveDirectoryW(folder.c_str());
        }
        RemoveDirectoryW(root.c_str());
    }

    // Starts the program from its folder with the current directory set to the other one.
    void Start(std::unique_ptr<Process>& process)
    {
        wchar_t before[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, before);
        SetCurrentDirectoryW(currentFolder.c_str());
        process = std::make_unique<Process>(L"\"" + program + L"\"");
        SetCurrentDirectoryW(before);
    }

    // No planted library has run, and none is loaded into the program.
    void ExpectNothingPlantedLoaded(DWORD process)
    {
        for (const std::wstring& folder : {programFolder, currentFolder}) {
            for (const char* name : kPlantedNames) {
                const std::wstring marker = folder + Widen(name) + L".dll.loaded";
                EXPECT_EQ(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES)
                    << "loaded: " << testing::PrintToString(folder + Widen(name) + L".dll");
            }
        }
        const std::vector<Module> modules = LoadedModules(process);
        EXPECT_GT(modules.size(), 3u) << "the program's modules cannot be listed";
        for (const Module& module : modules) {
            const bool planted = (StartsWith(module.path, currentFolder) || StartsWith(module.path, programFolder)) &&
                                 module.size == plantedSize;
            EXPECT_FALSE(planted) << "planted module loaded: " << testing::PrintToString(module.path);
        }
    }

    std::wstring root, programFolder, currentFolder, program;
    DWORD plantedSize = 0;
};

TEST_F(LibraryPlanting, NoPlantedLibraryIsLoadedFromStartToPlayer)
{
    // The catalog, from the server the build talks to (127.0.0.1, port 80): served here, or by a
    // demo server already listening there.
    TestHttpServer server(80);
    server.Set("/kest/config.html", {.body = kCatalog});
    server.Set("/kest/Vditionh.txt", {.body = "Beta"});

    std::unique_ptr<Process> running;
    Start(running);
    Process& jorvane = *running;
    ASSERT_TRUE(jorvane.Started());
    HWND main = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (main = apptest::FindProcessWindow(jorvane.Id(), &IsForm)) != nullptr; }))
        << "no main window";
    {
        SCOPED_TRACE("main window shown");
        ExpectNothingPlantedLoaded(jorvane.Id());
    }

    // The tutorials button: page 1's one visible 100 by 100 button.
    HWND tutorials = SizedButton(main, 100, 100);
    ASSERT_NE(tutorials, nullptr) << "no tutorials button";
    PostMessageW(tutorials, BM_CLICK, 0, 0);

    // The category tree fills; the first category whose selection fills the list is chosen.
    HWND tree = nullptr, list = nullptr;
    ASSERT_TRUE(WaitForCatalog(main, tree, list))
        << "the catalog never arrived (server on port 80: " << (server.Listening() ? "this test's" : "another") << ")";
    std::vector<HTREEITEM> nodes;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
        for (; item; item = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)))) {
            nodes.push_back(item);
            walk(HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(item))));
        }
    };
    walk(HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
    bool filled = false;
    for (HTREEITEM node : nodes) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(node));
        if ((filled = WaitFor([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0; }, 2)))
            break;
    }
    ASSERT_TRUE(filled) << "no category lists a tutorial";

    // The first row, activated with Enter; the confirmation answered with OK.
    PostMessageW(list, WM_KEYDOWN, VK_HOME, 0);
    PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    HWND question = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (question = apptest::FindProcessWindow(jorvane.Id(), &IsDialog)) != nullptr; }))
        << "no confirmation";
    PostMessageW(question, WM_COMMAND, IDOK, 0);
    HWND player = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        player = apptest::FindProcessWindow(jorvane.Id(), &IsForm);
        return player && player != main && !IsWindowVisible(main);
    })) << "no player window";
    // Playback started: the player asks its control for the movie and, with no Flash control on
    // this system, offers the browser instead; everything the player loads is loaded by then.
    HWND start = SizedButton(player, 500, 300);
    ASSERT_NE(start, nullptr) << "no start button";
    PostMessageW(start, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return SizedButton(player, 140, 36) != nullptr; }))
        << "the player never offered the browser";
    {
        SCOPED_TRACE("tutorial opened in the player");
        ExpectNothingPlantedLoaded(jorvane.Id());
    }
}

}  // namespace
