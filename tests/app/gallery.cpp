// Opens one view of the program for a screenshot: MainWindow on page 1 ("main"), on the
// tutorial page ("tutorials"), with the about or login window over it ("about", "login"), or
// with the coming-soon notice up ("notice").
// Ends on Esc like the program.
//   usage: app.gallery.exe main|tutorials|about|login|notice
#include <windows.h>

#include <string>

#include "app/about_window.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/shell_services.h"
#include "ui/form.h"
#include "ui/runtime.h"

namespace {
void NoUrl(const std::string&) {}
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    std::string view = commandLine;
    app::openUrlImpl = &NoUrl;
    ui::Initialize();
    ui::Form* main = app::LoadMainWindow();
    if (!main)
        return 1;
    if (view == "tutorials")
        main->SelectPage(app::kPages, 2);
    else if (view == "about")
        ui::Form::Load(app::AboutWindowForm(), app::AboutWindowHandlers());
    else if (view == "login")
        ui::Form::Load(app::LoginWindowForm(), app::LoginWindowHandlers());
    else if (view == "notice")
        app::ShowMessage(app::kComingSoonText, app::kComingSoonTitle, MB_OK);
    ui::SetMessageLoopFlag(true);
    ui::RunMessageLoop();
    return 0;
}
