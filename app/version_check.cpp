// The start-up version check: the first step of MainWindow's creation handler.
#include <windows.h>

#include "app/main_window.h"
#include "app/main_window_handlers.h"
#include "app/shell_services.h"
#include "app/site.h"
#include "app/web_server.h"
#include "catalog/catalog_reader.h"
#include "net/http.h"
#include "text/text.h"
#include "ui/form.h"
#include "ui/trace.h"

namespace app {

namespace {

// The server's number counts as newer only when ours minus the server's is below this: when the
// server's exceeds ours by more than one ten-millionth.
constexpr double kNewerBelow = -0.0000001;

}  // namespace

void RunVersionCheck(ui::Form& mainWindow)
{
    const std::string body = HttpGet(WebServerUrl("/kest/Vditionh.txt"));
    ui::Trace("version document");
    const std::string serverText = BytesToText(body.data(), body.size());
    const double own = ToNumber(mainWindow.Text(main_controls::kVersionLabel));
    const double server = ReadVersionNumber(serverText);
    if (own - server < kNewerBelow) {
        ShowMessage("检测到最新版本，请更新!", "提示", MB_OK);
        OpenUrl(kWebSite);
        // Deferred: start-up still shows the window, and the loop then destroys it and ends.
        mainWindow.RequestDestroy();
    }
}

}  // namespace app
