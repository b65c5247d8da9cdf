// Loading the catalog: each press of `PS教程` (or of the retry button) starts one worker that only
// downloads and converts the document; the result then travels to the UI thread, where replacing
// CatalogText and rebuilding the tree happen as one unit between two messages. Readers of
// CatalogText therefore need no lock, and once ExitCleanup has stopped the loads nothing a worker
// does reaches the catalog, whatever dispatches messages afterwards.
//
// Every catalog that loads is kept (kept_catalog.h), and its validators go with the next request.
// A load that fails (no connection, a timeout, a status other than 200, a cut or empty body, a
// body without a category index, no memory) leaves CatalogText and the tree as they are: the line
// at the foot of the tree says why, beside the retry button. Only when nothing is in view does the
// kept catalog come into it, the line saying when it was kept; a catalog in view, kept or not, is
// never replaced by an older one. While any load is under way the line says so; among the loads
// that succeed, the last to finish wins.
#include <windows.h>

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "app/catalog_load.h"
#include "app/category_tree.h"
#include "app/globals.h"
#include "app/kept_catalog.h"
#include "app/main_window.h"
#include "app/web_server.h"
#include "net/http.h"
#include "text/text.h"
#include "ui/form.h"
#include "win/guard.h"
#include "win/messages.h"

namespace app {

namespace {

// lParam: the new text, owned by the receiver. A message of its own, so what is still queued at
// shutdown can be told from anything else.
const UINT kCatalogArrived = RegisterWindowMessageW(L"JorvaneCatalogArrived");
constexpr wchar_t kSinkClass[] = L"JorvaneCatalogSink";

struct LoadRequest {
    HWND sink;
    std::string url;
};

// What a worker hands to the UI thread: the text of a catalog, or why there is none and the
// kept catalog, if there is one, for a view with nothing in it.
struct Arrival {
    std::string text;     // the catalog; for a failure, the kept catalog or nothing
    std::string failure;  // the line to show; empty for a catalog
    // With the kept catalog: the line to show when it comes into view.
    std::unique_ptr<std::string> keptLine;
};

// Loads started and not arrived yet; the failure the last arrival left (empty: none).
int loadsUnderWay = 0;
std::string lastFailure;

bool HasCategoryIndex(const std::string& text)
{
    const size_t open = text.find('[');
    return open != std::string::npos && text.find(']', open) != std::string::npos;
}

constexpr char kNoConnection[] = "无法连接服务器";
constexpr char kTimedOut[] = "连接服务器超时";
constexpr char kOutOfMemory[] = "内存不足";

// Why a fetch gave no catalog; empty when it gave one.
std::string FailureOf(const HttpResult& result, const std::string& text)
{
    switch (result.outcome) {
    case HttpOutcome::BadUrl:
    case HttpOutcome::NoConnection:
        return kNoConnection;
    case HttpOutcome::TimedOut:
        return kTimedOut;
    case HttpOutcome::Cut:
        return "连接中断，教程目录没有下载完整";
    case HttpOutcome::TooLarge:
        return "教程目录过大";
    case HttpOutcome::OutOfMemory:
        return kOutOfMemory;
    case HttpOutcome::Answered:
        break;
    }
    if (result.status != 200)
        return "服务器返回错误 " + std::to_string(result.status);
    if (text.empty())
        return "服务器返回的教程目录是空的";
    if (!HasCategoryIndex(text))
        return "服务器返回的不是教程目录";
    return {};
}

// Shows the loading line, the failure with the retry button, or neither.
void ShowLoadState(ui::Form& mainWindow)
{
    using namespace main_controls;
    const bool loading = loadsUnderWay > 0;
    const bool failed = !loading && !lastFailure.empty();
    HWND retry = mainWindow.Find(kRetryButton);
    if (loading)
        mainWindow.SetText(kCatalogStatus, kCatalogLoadingText);
    else if (failed)
        mainWindow.SetText(kCatalogStatus, lastFailure);
    const bool onPage = mainWindow.CurrentPage(kPages) == 2;
    HWND tree = mainWindow.Find(kCategoryTree);
    const auto show = [tree](HWND control, bool shown) {
        if (control && ((GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0) != shown) {
            // Focus on a control about to hide goes to the tree rather than nowhere.
            HWND focus = GetFocus();
            if (!shown && tree && focus && (focus == control || IsChild(control, focus)))
                SetFocus(tree);
            ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
            NotifyWinEvent(shown ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, control, OBJID_WINDOW, CHILDID_SELF);
        }
    };
    HWND strip = mainWindow.Find(kCatalogStatusStrip);
    show(retry, failed);
    show(strip, onPage && (loading || failed));
    // Over the tree's foot, which it covers.
    if (strip && IsWindowVisible(strip))
        SetWindowPos(strip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Takes in a finished load; the sink has counted it as ended already.
void Arrived(Arrival arrival)
{
    ui::Form* mainWindow = ui::FindOpenForm(kMainWindow);
    // A failure leaves what is in view, selection and all: the kept copy the load read may be older
    // than a catalog another load brought meanwhile, kept or not. Only an empty view takes it.
    bool replace = true;
    if (arrival.failure.empty()) {
        lastFailure.clear();
    } else if (arrival.keptLine && CatalogText.empty()) {
        lastFailure = std::move(*arrival.keptLine);
    } else {
        lastFailure = std::move(arrival.failure);
        replace = false;
    }
    if (replace) {
        CatalogText = std::move(arrival.text);
        if (mainWindow)
            RebuildCategoryTree(*mainWindow);
    }
    if (mainWindow)
        ShowLoadState(*mainWindow);
}

LRESULT CALLBACK SinkProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kCatalogArrived)
        return DefWindowProcW(window, message, wParam, lParam);
    // Null: the worker had no memory even to say so.
    std::unique_ptr<Arrival> arrival(reinterpret_cast<Arrival*>(lParam));
    // Whatever follows, this load has ended: the line must not go on saying it loads.
    if (loadsUnderWay > 0)
        --loadsUnderWay;
    return jv::Guarded([&] {
        try {
            if (!arrival)
                throw std::bad_alloc();
            Arrived(std::move(*arrival));
        } catch (...) {
            // No memory to show this document: the load fails, and what is shown stays.
            try {
                Arrived({{}, std::string(kCatalogFailedText) + kOutOfMemory});
            } catch (...) {
                if (ui::Form* mainWindow = ui::FindOpenForm(kMainWindow))
                    ShowLoadState(*mainWindow);
            }
        }
        return LRESULT{0};
    });
}

// A message-only window of the UI thread that receives finished downloads; none once loads have
// been stopped, until the next load.
HWND sink = nullptr;

HWND CatalogSink()
{
    if (!sink)
        sink = jv::CreateMessageWindow(kSinkClass, &SinkProcedure);
    return sink;
}

DWORD WINAPI LoadCatalog(void* parameter)
{
    std::unique_ptr<LoadRequest> request(static_cast<LoadRequest*>(parameter));
    std::unique_ptr<Arrival> arrival;
    try {
        // HttpFetch caps the body; the text is the body itself, cut at its first zero byte.
        // The kept copy's validators go with the request: an unchanged catalog comes back as a 304
        // without a body, and the kept copy is the document.
        KeptCatalog kept;
        const bool haveKept = ReadKeptCatalog(request->url, kept);
        HttpConditions conditions;
        if (haveKept)
            conditions = {kept.etag, kept.lastModified};
        HttpResult result = HttpFetch(request->url, conditions);
        arrival = std::make_unique<Arrival>();
        if (haveKept && result.outcome == HttpOutcome::Answered && result.status == 304) {
            arrival->text = std::move(kept.text);
        } else {
            arrival->text = BytesToText(std::move(result.body));
            const std::string why = FailureOf(result, arrival->text);
            if (why.empty()) {
                KeepCatalog(request->url, arrival->text, result.etag, result.lastModified);
            } else {
                arrival->text = std::string();  // its memory too
                arrival->failure = kCatalogFailedText + why;
                // The kept copy as it is now, for the UI thread to show if nothing is in view.
                kept = {};
                if (ReadKeptCatalog(request->url, kept)) {
                    const bool unreachable = why == kNoConnection || why == kTimedOut;
                    arrival->keptLine =
                        std::make_unique<std::string>((unreachable ? std::string(kNoConnection) : arrival->failure) +
                                                      "，显示的是 " + kept.saved + " 保存的目录");
                    arrival->text = std::move(kept.text);
                }
            }
        }
    } catch (...) {
        // No memory for the text: the load fails.
        arrival.reset(new (std::nothrow) Arrival());
        if (arrival)
            arrival->failure = std::string(kCatalogFailedText) + kOutOfMemory;
    }
    // A failed post (the program is ending) drops the text here. Without even the memory for a
    // failure the post carries nothing, and the load still ends as a failed one.
    if (PostMessageW(request->sink, kCatalogArrived, 0, reinterpret_cast<LPARAM>(arrival.get())))
        arrival.release();
    return 0;
}

// Frees the texts of arrivals still queued for window (nullptr: for any window of this thread).
void DropQueuedArrivals(HWND window)
{
    MSG message;
    while (PeekMessageW(&message, window, kCatalogArrived, kCatalogArrived, PM_REMOVE))
        delete reinterpret_cast<Arrival*>(message.lParam);
}

}  // namespace

void StopCatalogLoads()
{
    // A worker that finishes later finds no window to post to and drops its text. Arrivals
    // already queued would never be dispatched: their texts (up to the download cap each) are
    // freed here, those queued before the window goes and any the system keeps after it.
    loadsUnderWay = 0;
    lastFailure.clear();
    if (!sink)
        return;
    HWND stopped = std::exchange(sink, nullptr);
    DropQueuedArrivals(stopped);
    DestroyWindow(stopped);
    DropQueuedArrivals(nullptr);
}

void StartCatalogLoad(ui::Form& mainWindow)
{
    auto request = std::make_unique<LoadRequest>(LoadRequest{CatalogSink(), WebServerUrl("/kest/config.html")});
    HANDLE thread = CreateThread(nullptr, 0, &LoadCatalog, request.get(), 0, nullptr);
    if (!thread) {
        lastFailure = std::string(kCatalogFailedText) + "无法启动下载";
        ShowLoadState(mainWindow);
        return;
    }
    request.release();
    CloseHandle(thread);  // nobody waits for a load
    ++loadsUnderWay;
    ShowLoadState(mainWindow);
}

}  // namespace app
