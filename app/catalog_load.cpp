// Loading the catalog: each press of `PS教程` (or of the retry button) starts one worker that only
// downloads and converts the document; the result then travels to the UI thread, where replacing
// CatalogText and rebuilding the tree happen as one unit between two messages. Readers of
// CatalogText therefore need no lock, and once ExitCleanup has stopped the loads nothing a worker
// does reaches the catalog, whatever dispatches messages afterwards.
//
// Every catalog that loads is kept (kept_catalog.h), once it has been handed over: the line says
// the load goes on until it is. The validators of the catalog in view go with the next request (the
// kept copy's while nothing is in view).
// A load that fails (no connection, a timeout, a status other than 200, a cut or empty body, a
// body without a category index, no memory) leaves CatalogText and the tree as they are: the line
// at the foot of the tree says why, beside the retry button. Only when nothing is in view does the
// kept catalog come into it, the line saying when it was kept; a catalog in view, kept or not, is
// never replaced by an older one. While any load is under way the line says so; among the loads
// that succeed, the last to finish wins.
//
// A catalog that has not changed (a 304 for the kept copy, or a body the same byte for byte as the
// catalog in view) changes nothing: the tree, its selection, the list and the search stay as they
// are. A 304 brings the kept copy into view only over an empty view or over another catalog that
// an earlier press brought: a press answered 304 after a later press's catalog came into view
// (its answer held up on the way) says nothing about that newer catalog.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "app/catalog_load.h"
#include "app/category_tree.h"
#include "app/globals.h"
#include "app/kept_catalog.h"
#include "app/keyword_search.h"
#include "app/main_window.h"
#include "app/web_server.h"
#include "catalog/catalog_reader.h"
#include "net/http.h"
#include "text/text.h"
#include "ui/form.h"
#include "win/guard.h"
#include "win/owned.h"
#include "win/messages.h"

namespace app {

namespace {

// wParam: the number of the load; lParam: its Arrival, owned by the receiver. A message of its own,
// so what is still queued at shutdown can be told from anything else.
const UINT kCatalogArrived = RegisterWindowMessageW(L"JorvaneCatalogArrived");
// wParam: the number of a load whose Arrival said its catalog was still being kept; it has been.
const UINT kCatalogKept = RegisterWindowMessageW(L"JorvaneCatalogKept");
constexpr wchar_t kSinkClass[] = L"JorvaneCatalogSink";

struct LoadRequest {
    HWND sink;
    std::string url;
    int load;  // loads are numbered as they start, from 1
    // The validators of the catalog in view; none: the kept copy's go instead.
    HttpConditions inView;
};

// What a worker hands to the UI thread: the text of a catalog, or why there is none and the
// kept catalog, if there is one, for a view with nothing in it.
struct Arrival {
    std::string text;     // the catalog; for a failure, the kept catalog or nothing
    std::string failure;  // the line to show; empty for a catalog
    // With the kept catalog: the line to show when it comes into view.
    std::unique_ptr<std::string> keptLine;
    HttpConditions validators;  // of the text
    // A 304: the catalog the request named is the server's. Its text is the kept copy, or nothing
    // when the request named the catalog then in view.
    bool unchanged = false;
    bool keeping = false;  // the worker still keeps the catalog; kCatalogKept ends the load
};

// Loads started and not arrived yet; the failure the last arrival left (empty: none).
int loadsUnderWay = 0;
std::string lastFailure;
// The number the last load started was given, and the number of the load whose catalog is in view
// (0: none, or one no load brought).
int loadsStarted = 0;
int loadInView = 0;
// The validators of the catalog in view, and its size then (a text put in place by other means
// than a load is not the one they describe).
HttpConditions validatorsInView;
std::size_t sizeInView = 0;

constexpr char kNoConnection[] = "无法连接服务器";
constexpr char kTimedOut[] = "连接服务器超时";
constexpr char kOutOfMemory[] = "内存不足";

// A fetch that never reached the server.
bool Unreachable(HttpOutcome outcome)
{
    return outcome == HttpOutcome::BadUrl || outcome == HttpOutcome::NoConnection || outcome == HttpOutcome::TimedOut;
}

// Why a fetch gave no catalog; empty when it gave one.
std::string WhyNoCatalog(const HttpResult& result, const std::string& text)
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

// Shows the loading line, the failure with the retry button, or neither: the strip over the tree's
// foot, on the tutorial page only. Focus in what hides goes to the tree rather than nowhere.
void ShowLoadState(ui::Form& mainWindow)
{
    using namespace main_controls;
    const bool loading = loadsUnderWay > 0;
    const bool failed = !loading && !lastFailure.empty();
    if (loading)
        mainWindow.SetText(kCatalogStatus, kCatalogLoadingText);
    else if (failed)
        mainWindow.SetText(kCatalogStatus, lastFailure);
    mainWindow.ShowControl(kRetryButton, failed, kCategoryTree);
    mainWindow.ShowControl(kCatalogStatusStrip, loading || failed, kCategoryTree);
}

// Takes in the arrival of load number `load`; the sink has counted the load as ended already, unless
// its catalog is still being kept.
void Arrived(int load, Arrival arrival)
{
    // A failure leaves what is in view, selection and all: the kept copy the load read may be older
    // than a catalog another load brought meanwhile, kept or not. Only an empty view takes it.
    bool replace = false;
    if (arrival.unchanged) {
        // Without a text the catalog in view at the press is current, and whatever is in view stays.
        lastFailure.clear();
        replace = !arrival.text.empty() && (CatalogText.empty() || load > loadInView);
    } else if (arrival.failure.empty()) {
        lastFailure.clear();
        replace = true;
    } else if (arrival.keptLine && CatalogText.empty()) {
        lastFailure = std::move(*arrival.keptLine);
        replace = true;
    } else {
        lastFailure = std::move(arrival.failure);
    }
    ui::Form* mainWindow = ui::FindOpenForm(kMainWindow);
    if (replace) {
        // The same catalog again keeps the tree, its selection, the list and the search.
        if (arrival.text != CatalogText) {
            CatalogText = std::move(arrival.text);
            PrepareKeywordSearch();
            loadInView = load;
            if (mainWindow)
                RebuildCategoryTree(*mainWindow);
        } else {
            loadInView = std::max(loadInView, load);
        }
        validatorsInView = std::move(arrival.validators);
        sizeInView = CatalogText.size();
    }
    if (mainWindow)
        ShowLoadState(*mainWindow);
}

void LoadEnded()
{
    if (loadsUnderWay > 0)
        --loadsUnderWay;
}

LRESULT CALLBACK SinkProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kCatalogKept) {
        LoadEnded();
        return jv::Guarded([] {
            if (ui::Form* mainWindow = ui::FindOpenForm(kMainWindow))
                ShowLoadState(*mainWindow);
            return LRESULT{0};
        });
    }
    if (message != kCatalogArrived)
        return DefWindowProcW(window, message, wParam, lParam);
    // Null: the worker had no memory even to say so.
    std::unique_ptr<Arrival> arrival(reinterpret_cast<Arrival*>(lParam));
    // Whatever follows, this load has ended unless its catalog is still being kept: the line must
    // not go on saying it loads.
    if (!arrival || !arrival->keeping)
        LoadEnded();
    // No memory to show this document: the load fails, and what is shown stays.
    const auto noMemory = [&] {
        jv::NoThrow(
            [&] {
                Arrived(int(wParam), {{}, std::string(kCatalogFailedText) + kOutOfMemory});
            },
            [] {
                jv::NoThrow(
                    [] {
                        if (ui::Form* mainWindow = ui::FindOpenForm(kMainWindow))
                            ShowLoadState(*mainWindow);
                    },
                    [] {});
            });
    };
    return jv::Guarded([&] {
        if (arrival)
            jv::NoThrow([&] { Arrived(int(wParam), std::move(*arrival)); }, noMemory);
        else
            noMemory();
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
    // The catalog to keep once it has been handed over, and its validators.
    std::unique_ptr<char[]> keep;
    std::size_t keepSize = 0;
    HttpConditions keepValidators;
    try {
        // HttpFetch caps the body; the text is the body itself, cut at its first zero byte.
        // Validators go with the request: an unchanged catalog comes back as a 304 without a body.
        // Those of the catalog in view, which then stays; with nothing known in view, the kept
        // copy's, which is then the document.
        const bool viewKnown = !request->inView.etag.empty() || !request->inView.lastModified.empty();
        KeptCatalog kept;
        const bool haveKept = !viewKnown && ReadKeptCatalog(request->url, kept);
        HttpConditions conditions = request->inView;
        if (haveKept)
            conditions = {kept.etag, kept.lastModified};
        HttpResult result = HttpFetch(request->url, conditions);
        arrival = std::make_unique<Arrival>();
        if ((viewKnown || haveKept) && result.outcome == HttpOutcome::Answered && result.status == 304) {
            arrival->unchanged = true;
            arrival->text = std::move(kept.text);
            arrival->validators = std::move(conditions);
        } else {
            arrival->text = BytesToText(std::move(result.body));
            const std::string why = WhyNoCatalog(result, arrival->text);
            if (why.empty()) {
                arrival->validators = {result.etag, result.lastModified};
                // Kept after the tree shows it, from a copy; without memory for one, before.
                keepSize = arrival->text.size();
                keep.reset(new (std::nothrow) char[keepSize + 1]);
                if (keep) {
                    arrival->text.copy(keep.get(), keepSize);
                    keepValidators = arrival->validators;
                    arrival->keeping = true;
                } else {
                    KeepCatalog(request->url, arrival->text, result.etag, result.lastModified);
                }
            } else {
                arrival->text = std::string();  // its memory too
                arrival->failure = kCatalogFailedText + why;
                // The kept copy as it is now, for the UI thread to show if nothing is in view.
                kept = {};
                if (ReadKeptCatalog(request->url, kept)) {
                    arrival->keptLine = std::make_unique<std::string>(
                        (Unreachable(result.outcome) ? std::string(kNoConnection) : arrival->failure) + "，显示的是 " +
                        kept.saved + " 保存的目录");
                    arrival->text = std::move(kept.text);
                    arrival->validators = {std::move(kept.etag), std::move(kept.lastModified)};
                }
            }
        }
    } catch (...) {
        // No memory for the text: the load fails.
        keep.reset();
        arrival.reset(new (std::nothrow) Arrival());
        if (arrival)
            arrival->failure = std::string(kCatalogFailedText) + kOutOfMemory;
    }
    // A failed post (the program is ending) drops the text here. Without even the memory for a
    // failure the post carries nothing, and the load still ends as a failed one.
    const WPARAM load = WPARAM(request->load);
    if (PostMessageW(request->sink, kCatalogArrived, load, reinterpret_cast<LPARAM>(arrival.get())))
        arrival.release();
    if (keep) {
        KeepCatalog(request->url, std::string_view(keep.get(), keepSize), keepValidators.etag,
                    keepValidators.lastModified);
        keep.reset();
        PostMessageW(request->sink, kCatalogKept, load, 0);
    }
    return 0;
}

// Frees the texts of arrivals still queued for window (nullptr: for any window of this thread).
void DropQueuedArrivals(HWND window)
{
    MSG message;
    while (PeekMessageW(&message, window, kCatalogArrived, kCatalogArrived, PM_REMOVE))
        delete reinterpret_cast<Arrival*>(message.lParam);
    while (PeekMessageW(&message, window, kCatalogKept, kCatalogKept, PM_REMOVE)) { }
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
    auto request =
        std::make_unique<LoadRequest>(LoadRequest{CatalogSink(), WebServerUrl(kCatalogPath), loadsStarted + 1, {}});
    if (!CatalogText.empty() && CatalogText.size() == sizeInView)
        request->inView = validatorsInView;
    const jv::KernelHandle thread(CreateThread(nullptr, 0, &LoadCatalog, request.get(), 0, nullptr));
    if (!thread) {
        lastFailure = std::string(kCatalogFailedText) + "无法启动下载";
        ShowLoadState(mainWindow);
        return;
    }
    request.release();  // the thread's now; nobody waits for a load
    ++loadsStarted;
    ++loadsUnderWay;
    ShowLoadState(mainWindow);
}

}  // namespace app
