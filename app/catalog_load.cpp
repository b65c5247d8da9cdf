// Loading the catalog: each press of `PS教程` starts one worker that only downloads and converts
// the document; the text then travels to the UI thread, where replacing CatalogText and
// rebuilding the tree happen as one unit between two messages. Readers of CatalogText therefore
// need no lock, and once the message loop has ended nothing a worker does reaches the catalog.
#include <windows.h>

#include <memory>
#include <string>

#include "app/category_tree.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/main_window_hooks.h"
#include "app/web_server.h"
#include "net/http.h"
#include "text/text.h"
#include "ui/form.h"

namespace app {

namespace {

constexpr UINT kCatalogArrived = WM_APP + 1;  // lParam: the new text, owned by the receiver
constexpr wchar_t kSinkClass[] = L"JorvaneCatalogSink";

struct LoadRequest {
    HWND sink;
    std::string url;
};

LRESULT CALLBACK SinkProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kCatalogArrived)
        return DefWindowProcW(window, message, wParam, lParam);
    std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
    CatalogText = std::move(*text);
    if (ui::Form* mainWindow = ui::FindOpenForm(kMainWindow))
        RebuildCategoryTree(*mainWindow);
    return 0;
}

// A message-only window of the UI thread that receives finished downloads.
HWND CatalogSink()
{
    static HWND sink = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &SinkProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kSinkClass;
        RegisterClassExW(&windowClass);
        return CreateWindowExW(0, kSinkClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    }();
    return sink;
}

DWORD WINAPI LoadCatalog(void* parameter)
{
    std::unique_ptr<LoadRequest> request(static_cast<LoadRequest*>(parameter));
    const std::string body = HttpGet(request->url);
    auto text = std::make_unique<std::string>(BytesToText(body.data(), body.size()));
    // A failed post (the program is ending) drops the text here.
    if (PostMessageW(request->sink, kCatalogArrived, 0, reinterpret_cast<LPARAM>(text.get())))
        text.release();
    return 0;
}

}  // namespace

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
