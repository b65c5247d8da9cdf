// Loading the catalog: each press of `PS教程` starts one worker that only downloads and converts
// the document; the text then travels to the UI thread, where replacing CatalogText and
// rebuilding the tree happen as one unit between two messages. Readers of CatalogText therefore
// need no lock, and once ExitCleanup has stopped the loads nothing a worker does reaches the
// catalog, whatever dispatches messages afterwards.
#include <windows.h>

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "app/catalog_load.h"
#include "app/category_tree.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/main_window_handlers.h"
#include "app/web_server.h"
#include "net/http.h"
#include "text/text.h"
#include "ui/form.h"
#include "win/guard.h"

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

void ReplaceCatalog(std::string text)
{
    CatalogText = std::move(text);
    if (ui::Form* mainWindow = ui::FindOpenForm(kMainWindow))
        RebuildCategoryTree(*mainWindow);
}

LRESULT CALLBACK SinkProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kCatalogArrived)
        return DefWindowProcW(window, message, wParam, lParam);
    std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
    return jv::Guarded([&] {
        try {
            ReplaceCatalog(std::move(*text));
        } catch (...) {
            // No memory to show this document: the load ends as a failed download does.
            ReplaceCatalog(std::string());
        }
        return LRESULT{0};
    });
}

// A message-only window of the UI thread that receives finished downloads; none once loads have
// been stopped, until the next load.
HWND sink = nullptr;

HWND CatalogSink()
{
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &SinkProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kSinkClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    if (registered && !sink)
        sink = CreateWindowExW(0, kSinkClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    return sink;
}

DWORD WINAPI LoadCatalog(void* parameter)
{
    std::unique_ptr<LoadRequest> request(static_cast<LoadRequest*>(parameter));
    std::unique_ptr<std::string> text;
    try {
        // HttpGet caps the body; the text is the body itself, cut at its first zero byte.
        text = std::make_unique<std::string>(BytesToText(HttpGet(request->url)));
    } catch (...) {
        // No memory for the text: the load ends as a failed download does.
        text.reset(new (std::nothrow) std::string());
    }
    // A failed post (the program is ending) drops the text here.
    if (text && PostMessageW(request->sink, kCatalogArrived, 0, reinterpret_cast<LPARAM>(text.get())))
        text.release();
    return 0;
}

// Frees the texts of arrivals still queued for window (nullptr: for any window of this thread).
void DropQueuedArrivals(HWND window)
{
    MSG message;
    while (PeekMessageW(&message, window, kCatalogArrived, kCatalogArrived, PM_REMOVE))
        delete reinterpret_cast<std::string*>(message.lParam);
}

}  // namespace

void StopCatalogLoads()
{
    // A worker that finishes later finds no window to post to and drops its text. Arrivals
    // already queued would never be dispatched: their texts (up to the download cap each) are
    // freed here, those queued before the window goes and any the system keeps after it.
    if (!sink)
        return;
    HWND stopped = std::exchange(sink, nullptr);
    DropQueuedArrivals(stopped);
    DestroyWindow(stopped);
    DropQueuedArrivals(nullptr);
}

void StartCatalogLoad(ui::Form&)
{
    auto request = std::make_unique<LoadRequest>(LoadRequest{CatalogSink(), WebServerUrl("/kest/config.html")});
    HANDLE thread = CreateThread(nullptr, 0, &LoadCatalog, request.get(), 0, nullptr);
    if (!thread)
        return;
    request.release();
    CloseHandle(thread);  // nobody waits for a load
}

}  // namespace app
