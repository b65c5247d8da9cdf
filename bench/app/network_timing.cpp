// The program on a slow or dead network: start to a visible main window with the version server
// answering at once, 300 ms away, hanging and refused, beside the floor; and a press of PS教程 to
// the tree shown for a 10,000-tutorial catalog over a slow line (20 Mbit/s, 40 ms each way), the
// first press and an unchanged one (a 304), with the bytes each brings. Prints figures; asserts
// nothing. Run it in a network namespace of its own: the server takes loopback port 80.
//   usage: bench.app.network_timing.exe [ROUNDS]
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/kept_catalog.h"
#include "app/main_window.h"
#include "app/web_server.h"
#include "bench/app/main_window_size.h"
#include "bench/catalog_generator.h"
#include "net/http.h"
#include "tests/app/app_test_support.h"
#include "tests/fakes/http_server.h"
#include "tests/support/child_process.h"
#include "tests/support/message_pump.h"
#include "ui/runtime.h"

namespace {

using apptest::WindowsPath;

double Now()
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Milliseconds from process creation to its main window visible; -1 when none showed in 40 s.
double StartToVisible(const char* program)
{
    std::wstring line = L"\"" + WindowsPath(program) + L"\"";
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION info{};
    const double start = Now();
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return -1;
    HWND found = nullptr;
    while (!found && Now() - start < 40000) {
        found = apptest::FindProcessWindow(info.dwProcessId, &IsMainWindowSized);
        if (!found)
            Sleep(1);
    }
    const double shown = found ? Now() - start : -1;
    if (found)
        PostMessageW(found, WM_KEYDOWN, VK_ESCAPE, 0);
    if (WaitForSingleObject(info.hProcess, 3000) != WAIT_OBJECT_0)
        TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return shown;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void StartupTable(int rounds)
{
    struct Mode {
        const char* name;
        HttpReply reply;
        bool listening;
    } modes[] = {
        {"answers at once", {.body = "Beta"}, true},
        {"answers after 0.3 s", {.body = "Beta", .delayMs = 300}, true},
        {"accepts, never answers", {.mode = HttpReply::Mode::Stall}, true},
        {"nothing listens (refused)", {}, false},
    };
    std::vector<double> floor;
    {
        TestHttpServer server(80);
        server.Set("/kest/Vditionh.txt", {.body = "Beta"});
        for (int round = 0; round < rounds; ++round)
            floor.push_back(StartToVisible(JV_FLOOR_PROGRAM));
    }
    const double floorMs = Median(floor);
    std::printf("start -> main window visible (median of %d; the floor, version document at once: %.0f ms)\n", rounds,
                floorMs);
    std::printf("  %-28s %10s %14s\n", "version server", "Jorvane", "over the floor");
    for (const Mode& mode : modes) {
        std::vector<double> times;
        {
            std::unique_ptr<TestHttpServer> server;
            if (mode.listening) {
                server = std::make_unique<TestHttpServer>(80);
                server->Set("/kest/Vditionh.txt", mode.reply);
            }
            for (int round = 0; round < rounds; ++round)
                times.push_back(StartToVisible(JV_PROGRAM));
        }
        const double ms = Median(times);
        std::printf("  %-28s %8.0f ms %+11.0f ms\n", mode.name, ms, ms - floorMs);
    }
}

// One press of PS教程 in this process: milliseconds until its load has ended (the server has
// answered, the line at the foot of the tree no longer says a catalog loads) with the catalog in the
// tree. An unchanged catalog leaves the tree as it was.
double Press(ui::Form& main, const TestHttpServer& server, const std::string& catalog)
{
    HWND tree = main.Find(app::main_controls::kCategoryTree);
    HWND strip = main.Find(app::main_controls::kCatalogStatusStrip);
    const int answered = server.AnswersSent(app::kCatalogPath);
    const double start = Now();
    apptest::PostClick(main.Find(app::main_controls::kTutorialsButton));
    if (!testsupport::PumpUntil(
            [&] { return server.AnswersSent(app::kCatalogPath) > answered && !IsWindowVisible(strip); }, 60000))
        return -1;
    const double elapsed = Now() - start;
    return app::CatalogText == catalog && SendMessageW(tree, TVM_GETCOUNT, 0, 0) > 0 ? elapsed : -1;
}

void PressTable(int rounds)
{
    constexpr unsigned kLineBytesPerSecond = 20'000'000 / 8;
    constexpr unsigned kOneWayMs = 40;
    const std::string catalog = GenerateCatalog(1000, 10).text;  // 10,000 tutorials
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    app::keptCatalogFolder = std::wstring(temp) + L"jorvane-network-timing\\";

    TestHttpServer server;
    app::webServerHost = server.Host();
    // Connection set-up and the request each cost a round trip before the answer starts.
    server.Set(
        "/kest/config.html",
        {.body = catalog, .delayMs = 3 * kOneWayMs, .bytesPerSecond = kLineBytesPerSecond, .etag = "\"catalog-1\""});
    server.Set("/kest/Vditionh.txt", {.body = "Beta"});
    ui::Initialize();
    ui::Form* main = app::LoadMainWindow();
    if (!main)
        return;
    // The request alone, as the worker makes it: the whole catalog, then with its validators.
    std::vector<double> fetchFirst, fetchUnchanged;
    size_t unchangedBody = 0;
    for (int round = 0; round < rounds; ++round) {
        double start = Now();
        const HttpResult whole = HttpFetch(app::WebServerUrl("/kest/config.html"));
        fetchFirst.push_back(Now() - start);
        start = Now();
        const HttpResult again = HttpFetch(app::WebServerUrl("/kest/config.html"), {whole.etag, whole.lastModified});
        fetchUnchanged.push_back(Now() - start);
        unchangedBody = again.status == 304 ? again.body.size() : size_t(-1);
    }
    std::vector<double> first, unchanged;
    for (int round = 0; round < rounds; ++round) {
        // As on a first start: nothing in view, nothing kept.
        DeleteFileW((app::keptCatalogFolder + L"catalog.kept").c_str());
        app::CatalogText.clear();
        SendMessageW(main->Find(app::main_controls::kCategoryTree), TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
        first.push_back(Press(*main, server, catalog));
        unchanged.push_back(Press(*main, server, catalog));
    }
    std::printf("\npress PS教程 -> tree shown, %zu-byte catalog of 10,000 tutorials at 20 Mbit/s, %u ms each way "
                "(median of %d)\n",
                catalog.size(), kOneWayMs, rounds);
    std::printf("  %-34s %14s %14s %12s\n", "", "request alone", "press -> tree", "body bytes");
    std::printf("  %-34s %11.0f ms %11.0f ms %12zu\n", "first press (200, whole body)", Median(fetchFirst),
                Median(first), catalog.size());
    std::printf("  %-34s %11.0f ms %11.0f ms %12zu\n", "unchanged press (304)", Median(fetchUnchanged),
                Median(unchanged), unchangedBody);
    DestroyWindow(main->Window());
    DeleteFileW((app::keptCatalogFolder + L"catalog.kept").c_str());
    RemoveDirectoryW(app::keptCatalogFolder.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    StartupTable(rounds);
    PressTable(rounds);
    return 0;
}
