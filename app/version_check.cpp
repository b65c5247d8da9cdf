// The start-up version check: the first step of MainWindow's creation handler.
//
// The document is fetched on a worker thread that RunProgram starts before the UI layer, so the
// network overlaps start-up. The creation handler waits for the answer at most
// versionCheckBudgetMs; an answer by then is acted on at once, as it always was. A later one is
// looked at behind the shown window by a timer of the UI thread. If it names a newer version the
// user still gets the message, the browser and the end, but never in the middle of something: not
// while a modal window (AboutWindow, LoginWindow, a message box) has disabled MainWindow, and not
// while a tutorial plays in a PlayerWindow. The message comes once both are closed, and then
// every open window is destroyed, so the message loop ends as it does for a timely answer.
#include "app/version_check.h"

#include <windows.h>

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "app/main_window.h"
#include "app/player_window.h"
#include "app/shell_services.h"
#include "app/site.h"
#include "app/web_server.h"
#include "catalog/catalog_reader.h"
#include "net/http.h"
#include "text/text.h"
#include "ui/form.h"
#include "ui/trace.h"
#include "win/guard.h"
#include "win/messages.h"
#include "win/owned.h"

namespace app {

int versionCheckBudgetMs = kVersionCheckBudgetMs;

namespace {

// The server's number counts as newer only when ours minus the server's is below this: when the
// server's exceeds ours by more than one ten-millionth.
constexpr double kNewerBelow = -0.0000001;

// One fetch of the version document. The worker writes body, then sets done; the UI thread
// reads body only once done is set.
struct VersionFetch {
    std::string url;
    std::string body;
    jv::KernelHandle done;  // manual-reset event
};
using FetchPointer = std::shared_ptr<VersionFetch>;

DWORD WINAPI FetchVersionDocument(void* parameter)
{
    std::unique_ptr<FetchPointer> fetch(static_cast<FetchPointer*>(parameter));
    VersionFetch& state = **fetch;
    // Only a whole 200 answer names a version: a body cut short of its Content-Length reads as a
    // smaller number (or another one), so it is no answer, like an unreachable server.
    HttpResult result = HttpFetch(state.url);  // never throws
    if (result.outcome == HttpOutcome::Answered && result.status == 200)
        state.body = std::move(result.body);
    SetEvent(state.done.Get());
    return 0;
}

// A started fetch; an empty pointer when the thread could not be made (the check then finds no
// answer and does nothing, as for an unreachable server).
FetchPointer StartFetch()
{
    return jv::NoThrow(
        [] {
            auto fetch = std::make_shared<VersionFetch>();
            fetch->url = WebServerUrl(kVersionPath);
            fetch->done.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
            if (!fetch->done)
                return FetchPointer{};
            auto parameter = std::make_unique<FetchPointer>(fetch);
            // Closed at once: nobody joins it, and a fetch still under way at the end is abandoned.
            const jv::KernelHandle thread(CreateThread(nullptr, 0, &FetchVersionDocument, parameter.get(), 0, nullptr));
            if (!thread)
                return FetchPointer{};
            parameter.release();
            return fetch;
        },
        FetchPointer{});
}

// The fetch started ahead of the creation handler, not yet taken.
FetchPointer startedFetch;

bool Answered(const VersionFetch& fetch, DWORD waitMs)
{
    return WaitForSingleObject(fetch.done.Get(), waitMs) == WAIT_OBJECT_0;
}

bool ServerIsNewer(const ui::Form& mainWindow, const std::string& body)
{
    const std::string serverText = BytesToText(body.data(), body.size());
    const double own = ToNumber(mainWindow.Text(main_controls::kVersionLabel));
    const double server = ReadVersionNumber(serverText);
    return own - server < kNewerBelow;
}

void AskToUpdate()
{
    ShowMessage("检测到最新版本，请更新!", "提示", MB_OK);
    OpenUrl(kWebSite);
}

// The check still waiting behind the shown window.
constexpr wchar_t kLateClass[] = L"JorvaneLateVersionCheck";
constexpr UINT_PTR kLateTimer = 1;
constexpr UINT kLatePollMs = 100;
struct LateCheck {
    HWND timerWindow = nullptr;  // message-only, of the UI thread
    HWND mainWindow = nullptr;
    FetchPointer fetch;
};
LateCheck late;

void EndLateCheck()
{
    HWND window = late.timerWindow;
    late = {};
    if (window)
        DestroyWindow(window);
}

// Whether the user is in the middle of something the message must not cut into.
bool Busy(HWND mainWindow)
{
    return !IsWindowEnabled(mainWindow) || ui::FindOpenForm(kPlayerWindow) != nullptr;
}

void PollLateCheck()
{
    ui::Form* mainWindow = IsWindow(late.mainWindow) ? ui::FormFromWindow(late.mainWindow) : nullptr;
    if (!mainWindow || !late.fetch) {
        EndLateCheck();  // the window has gone: nothing to ask
        return;
    }
    if (!Answered(*late.fetch, 0) || Busy(late.mainWindow))
        return;
    const bool newer = ServerIsNewer(*mainWindow, late.fetch->body);
    EndLateCheck();
    if (!newer)
        return;
    ui::Trace("late version document");
    AskToUpdate();
    for (ui::Form* form : ui::OpenForms())
        form->RequestDestroy();
}

LRESULT CALLBACK LateProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kLateTimer) {
        return jv::Guarded([] {
            // The message box below runs a loop of its own that dispatches this timer again.
            static bool polling = false;
            if (!polling) {
                polling = true;
                jv::NoThrow([] { PollLateCheck(); }, [] { EndLateCheck(); });
                polling = false;
            }
            return LRESULT{0};
        });
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void WaitBehindWindow(HWND mainWindow, FetchPointer fetch)
{
    EndLateCheck();
    HWND window = jv::CreateMessageWindow(kLateClass, &LateProcedure);
    if (!window)
        return;
    if (!SetTimer(window, kLateTimer, kLatePollMs, nullptr)) {
        DestroyWindow(window);
        return;
    }
    late = {window, mainWindow, std::move(fetch)};
}

}  // namespace

void StartVersionFetch()
{
    if (!startedFetch)
        startedFetch = StartFetch();
}

void StopLateVersionCheck()
{
    EndLateCheck();
}

void RunVersionCheck(ui::Form& mainWindow)
{
    FetchPointer fetch = startedFetch ? std::move(startedFetch) : StartFetch();
    startedFetch = {};
    const bool answered = fetch && Answered(*fetch, DWORD(versionCheckBudgetMs > 0 ? versionCheckBudgetMs : 0));
    ui::Trace("version document");
    if (!answered) {
        if (fetch)
            WaitBehindWindow(mainWindow.Window(), std::move(fetch));
        return;
    }
    if (ServerIsNewer(mainWindow, fetch->body)) {
        AskToUpdate();
        // Deferred: start-up still shows the window, and the loop then destroys it and ends.
        mainWindow.RequestDestroy();
    }
}

}  // namespace app
