// Long use in one process: rounds of a catalog reload (10,000 entries, served on loopback), one
// keystroke's search, opening and closing the player window (the program's player over the fake
// Flash control) and opening and closing the about window, all through the real MainWindow. Prints
// memory and handle figures before the first round and after chosen rounds; asserts nothing.
//   usage: bench.app.soak.exe [ROUNDS [STEPS]]   ROUNDS default 500; STEPS a subset of "rlpa"
//          (reload, search letter, player, about window), default all four, to tell apart what grows
// Figures the platform does not answer are counted another way, and the column says how:
//   private KB  GetProcessMemoryInfo's PrivateUsage, else the committed private pages (VirtualQuery)
//   Unix KB     the Wine process's VmData from /proc, where the program runs under Wine
//   GDI, USER   GetGuiResources, else the GDI objects found by handle index (Wine accepts a handle
//               without its generation) and the process's windows
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "app/about_window.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/tutorial_list.h"
#include "app/player_slot.h"
#include "app/player_window.h"
#include "app/web_server.h"
#include "bench/catalog_generator.h"
#include "tests/app/app_test_support.h"
#include "tests/fakes/http_server.h"
#include "tests/player/flash_host/flash_test_support.h"
#include "tests/support/gui_objects.h"
#include "tests/support/message_pump.h"
#include "ui/form.h"
#include "ui/report_rows.h"
#include "ui/runtime.h"

namespace {

using Clock = std::chrono::steady_clock;
using jv::flash::test::FakeFlash;
using testsupport::Pump;
using testsupport::PumpUntil;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One figure, or -1 when it cannot be had.
struct Figures {
    long long privateKb = -1;
    long long unixKb = -1;
    long long gdi = -1;
    long long user = -1;
    long long handles = -1;
    long long controls = -1;  // the fake Flash control's live objects
};

bool privateFromCounters = true;
bool guiFromSystem = true;

long long CommittedPrivateKb()
{
    long long bytes = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (auto* at = static_cast<char*>(nullptr);
         VirtualQuery(at, &region, sizeof region) == sizeof region && region.RegionSize;
         at = static_cast<char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            bytes += static_cast<long long>(region.RegionSize);
    }
    return bytes / 1024;
}

long long UnixDataKb()
{
    HANDLE file = CreateFileW(L"Z:\\proc\\self\\status", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    char text[8192];
    DWORD got = 0;
    ReadFile(file, text, sizeof text - 1, &got, nullptr);
    CloseHandle(file);
    text[got] = '\0';
    const char* line = std::strstr(text, "VmData:");
    return line ? std::atoll(line + 7) : -1;
}

Figures Measure()
{
    Figures f;
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters) &&
        counters.PrivateUsage) {
        f.privateKb = static_cast<long long>(counters.PrivateUsage / 1024);
    } else {
        privateFromCounters = false;
        f.privateKb = CommittedPrivateKb();
    }
    f.unixKb = UnixDataKb();
    const testsupport::GuiObjects gui = testsupport::CountGuiObjects();
    f.gdi = gui.gdi;
    f.user = gui.user;
    guiFromSystem = gui.fromSystem;
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles)
        f.handles = handles;
    f.controls = FakeFlash::Get().LiveObjects();
    return f;
}

std::string MakeCatalog()
{
    return SectionsOnOneLine(GenerateCatalog(100, 100).text);
}

// The catalog server runs in a process of its own, so what it keeps (it records every request)
// does not count against the program. It ends with the process that started it.
int Serve(DWORD parent)
{
    HANDLE watched = OpenProcess(SYNCHRONIZE, FALSE, parent);
    TestHttpServer server;
    server.Set("/kest/config.html", {.body = MakeCatalog()});
    std::printf("%s\n", server.Host().c_str());
    std::fflush(stdout);
    if (watched)
        WaitForSingleObject(watched, INFINITE);
    return 0;
}

// Starts this program as the server; its host and port, or empty.
std::string StartServer(PROCESS_INFORMATION& child)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return {};
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --serve " + std::to_wstring(GetCurrentProcessId());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const bool started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    CloseHandle(writeEnd);
    std::string host;
    char c = 0;
    DWORD got = 0;
    while (started && ReadFile(readEnd, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
        if (c != '\r')
            host += c;
    }
    CloseHandle(readEnd);
    return host;
}

class Soak {
public:
    Soak()
    {
        ui::Initialize();
        CoInitialize(nullptr);  // kept for the process, so the fake control stays loaded
        registered_ = SUCCEEDED(FakeFlash::Get().Register());
        app::CreatePlayer();
        catalog_ = MakeCatalog();
        app::webServerHost = StartServer(server_);
        shell_.answer = IDOK;  // the play confirmation, answered through the seam
        main_ = app::LoadMainWindow();
        if (main_) {
            tree_ = main_->Find(app::main_controls::kCategoryTree);
            list_ = main_->Find(app::main_controls::kTutorialList);
            box_ = main_->Find(app::main_controls::kSearchBox);
        }
    }
    ~Soak()
    {
        if (server_.hProcess) {
            TerminateProcess(server_.hProcess, 0);
            CloseHandle(server_.hProcess);
            CloseHandle(server_.hThread);
        }
        testsupport::DestroyOpenForms(0);
        app::DestroyPlayer();
        if (registered_)
            FakeFlash::Get().Unregister();
        ui::Shutdown();
    }
    Soak(const Soak&) = delete;
    Soak& operator=(const Soak&) = delete;

    bool Ready() const { return !app::webServerHost.empty() && main_ && tree_ && list_ && box_ && registered_; }
    std::size_t CatalogBytes() const { return catalog_.size(); }

    // One round of the chosen steps; an empty result when every step did what it should.
    std::string Round(int round, const std::string& steps)
    {
        const auto has = [&](char step) { return steps.find(step) != std::string::npos; };
        if (has('r') && !Reload())
            return "the catalog never arrived";
        if (has('l')) {
            const int rows = Keystroke(round);
            if (rows != (round % 2 || app::CatalogText.empty() ? 0 : 10000))
                return "the search listed " + std::to_string(rows) + " rows";
        }
        if (has('p') && !PlayAndClose())
            return "the player window did not open and close";
        if (has('a') && !AboutAndClose())
            return "the about window did not open and close";
        return {};
    }

private:
    void Click(HWND control)
    {
        apptest::PostClick(control);
        ui::PumpPendingMessages();
    }

    bool Reload()
    {
        app::CatalogText.clear();
        Click(main_->Find(app::main_controls::kTutorialsButton));
        return PumpUntil([&] { return app::CatalogText.size() == catalog_.size(); }, 60000) &&
               SendMessageW(tree_, TVM_GETCOUNT, 0, 0) == 110;
    }

    // Every entry holds "课"; none holds "无此教程".
    int Keystroke(int round)
    {
        SetWindowTextW(box_, round % 2 ? L"\u65E0\u6B64\u6559\u7A0B" : L"\u8BFE");
        return ui::RowCount(list_);
    }

    bool PlayAndClose()
    {
        LVITEMW state{.state = LVIS_SELECTED | LVIS_FOCUSED, .stateMask = LVIS_SELECTED | LVIS_FOCUSED};
        SendMessageW(list_, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
        app::TutorialRowActivated(*main_);
        shell_.messages.clear();  // the recorded confirmation; its room is kept
        ui::Form* player = ui::FindOpenForm(app::kPlayerWindow);
        if (!player)
            return false;
        Click(player->Find(app::player_controls::kStartButton));
        Click(player->Find(app::player_controls::kCloseButton));
        return PumpUntil([&] { return !ui::FindOpenForm(app::kPlayerWindow) && IsWindowVisible(main_->Window()); },
                         10000);
    }

    bool AboutAndClose()
    {
        bool opened = false;
        apptest::RunSoon(1, [&opened] {
            if (ui::Form* about = ui::FindOpenForm(app::kAboutWindow)) {
                opened = true;
                apptest::PostClick(about->Find(app::about_controls::kCloseButton));
            }
        });
        Click(main_->Find(app::main_controls::kHelpButton));
        return PumpUntil([&] { return opened && !ui::FindOpenForm(app::kAboutWindow); }, 10000);
    }

    PROCESS_INFORMATION server_{};
    apptest::ShellRecorder shell_;
    std::string catalog_;
    bool registered_ = false;
    ui::Form* main_ = nullptr;
    HWND tree_ = nullptr;
    HWND list_ = nullptr;
    HWND box_ = nullptr;
};

std::string Cell(long long value)
{
    return value < 0 ? "n/a" : std::to_string(value);
}

void PrintRow(const char* when, const Figures& f, double seconds)
{
    std::printf("%-14s %11s %10s %8s %8s %8s %9s %9.1f\n", when, Cell(f.privateKb).c_str(), Cell(f.unixKb).c_str(),
                Cell(f.gdi).c_str(), Cell(f.user).c_str(), Cell(f.handles).c_str(), Cell(f.controls).c_str(), seconds);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--serve") == 0)
        return Serve(DWORD(std::atol(argv[2])));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const std::string steps = argc > 2 ? argv[2] : "rlpa";
    Soak soak;
    if (!soak.Ready()) {
        std::printf("the catalog server, MainWindow or the fake Flash control could not be set up\n");
        return 1;
    }
    std::printf("Soak: %d rounds of catalog reload (10,000 entries, %.2f MB), one keystroke's search, player\n"
                "window open/start/close and about window open/close, in one process (steps \"%s\").\n",
                rounds, soak.CatalogBytes() / 1048576.0, steps.c_str());
    const auto start = Clock::now();
    const Figures before = Measure();
    std::printf("%-14s %11s %10s %8s %8s %8s %9s %9s\n", "", privateFromCounters ? "private KB" : "committed KB",
                "Unix KB", guiFromSystem ? "GDI" : "GDI (idx)", guiFromSystem ? "USER" : "windows", "handles",
                "controls", "seconds");
    PrintRow("before", before, 0);
    for (int round = 1; round <= rounds; ++round) {
        const std::string fault = soak.Round(round, steps);
        if (!fault.empty()) {
            std::printf("round %d: %s\n", round, fault.c_str());
            return 1;
        }
        if (round == 1 || round == 10 || round % 100 == 0 || round == rounds) {
            Pump(200);  // deferred destructions and late notifications settle first
            const std::string when = "after " + std::to_string(round);
            PrintRow(when.c_str(), Measure(), Since(start) / 1000);
        }
    }
    return 0;
}
