// Runs the real program sequence in a process of its own and ends it one way, so the parent
// test can see the exit code and how often ExitCleanup ran.
//   usage: app.ending_child.exe esc|close|destroy REPORT_FILE [stalled|late]
// After start-up it registers a reporter behind ExitCleanup in the exit routine list; the
// reporter writes "runs textLeft answers treeNodes" to REPORT_FILE when the program ends:
// ExitCleanupRuns(), the bytes left in CatalogText and CurrentCategory, the catalog answers the
// server sent (-1 without a download) and the nodes of MainWindow's tree (0 once it is gone).
//
// With stalled or late, a catalog download is under way when the program ends. The child serves
// the catalog itself on loopback: stalled never answers; late answers a second after the request,
// which is after ExitCleanup. For late, an exit routine between ExitCleanup and the reporter
// waits until the answer has gone out and the worker has had time to finish, then dispatches
// every queued message, so a late load that could still reach the catalog would show.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/web_server.h"
#include "tests/fakes/http_server.h"
#include "tests/support/message_pump.h"
#include "ui/form.h"
#include "ui/runtime.h"

namespace {

std::wstring mode;
std::wstring reportPath;
std::wstring download;   // empty, "stalled" or "late"
TestHttpServer* server;  // deliberately never destroyed: a stalled answer stays stalled
constexpr char kCatalogPath[] = "/kest/config.html";

void Report()
{
    int treeNodes = 0;
    if (ui::Form* main = ui::FindOpenForm(app::kMainWindow))
        treeNodes = int(SendMessageW(main->Find(app::main_controls::kCategoryTree), TVM_GETCOUNT, 0, 0));
    if (FILE* file = _wfopen(reportPath.c_str(), L"w")) {
        std::fprintf(file, "%d %d %d %d\n", app::ExitCleanupRuns(),
                     int(app::CatalogText.size() + app::CurrentCategory.size()),
                     server ? server->AnswersSent(kCatalogPath) : -1, treeNodes);
        std::fclose(file);
    }
}

void AwaitLateAnswer()
{
    for (int i = 0; i < 200 && server->AnswersSent(kCatalogPath) == 0; ++i)
        Sleep(50);
    Sleep(500);  // the worker reads the answer, converts it and hands it on
    ui::PumpPendingMessages();
}

void End(ui::Form& main)
{
    if (mode == L"esc")
        PostMessageW(main.Window(), WM_KEYDOWN, VK_ESCAPE, 0);
    else if (mode == L"close")
        testsupport::PostClick(main.Find(app::main_controls::kCloseButton));
    else
        main.RequestDestroy();
}

// With a download: ends the program once the server has the catalog request.
void CALLBACK EndWhenRequested(HWND, UINT, UINT_PTR id, DWORD)
{
    if (server->RequestCount(kCatalogPath) == 0)
        return;
    KillTimer(nullptr, id);
    if (ui::Form* main = ui::FindOpenForm(app::kMainWindow))
        End(*main);
}

void CALLBACK Start(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (download == L"late")
        ui::RegisterExitRoutine(&AwaitLateAnswer);
    ui::RegisterExitRoutine(&Report);
    ui::RegisterExitRoutine(&app::ExitCleanup);  // already registered: must not run twice
    app::CatalogText = "[*分组*|类别]";
    app::CurrentCategory = "类别";
    ui::Form* main = ui::FindOpenForm(app::kMainWindow);
    if (!main)
        return;
    if (download.empty()) {
        End(*main);
        return;
    }
    testsupport::PostClick(main->Find(app::main_controls::kTutorialsButton));
    SetTimer(nullptr, 0, 20, &EndWhenRequested);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    mode = argv[1];
    reportPath = argv[2];
    if (argc > 3) {
        download = argv[3];
        server = new TestHttpServer;
        if (download == L"late")
            server->Set(kCatalogPath, {.body = "[*迟到*|类别|*]", .delayMs = 1000});
        else
            server->Set(kCatalogPath, {.mode = HttpReply::Mode::Stall});
        app::webServerHost = server->Host();
    }
    SetTimer(nullptr, 0, 50, &Start);
    return app::ProgramEntry();
}
