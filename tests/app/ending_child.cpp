// Runs the real program sequence in a process of its own and ends it one way, so the parent
// test can see the exit code and how often ExitCleanup ran.
//   usage: app.ending_child.exe esc|close|destroy REPORT_FILE
// After start-up it registers a reporter behind ExitCleanup in the exit routine list; the
// reporter writes ExitCleanupRuns() to REPORT_FILE when the program ends.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "ui/form.h"
#include "ui/runtime.h"

namespace {

std::wstring mode;
std::wstring reportPath;

void Report()
{
    if (FILE* file = _wfopen(reportPath.c_str(), L"w")) {
        std::fprintf(file, "%d %d\n", app::ExitCleanupRuns(),
                     int(app::CatalogText.size() + app::CurrentCategory.size()));
        std::fclose(file);
    }
}

void CALLBACK EndNow(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    ui::RegisterExitRoutine(&Report);
    ui::RegisterExitRoutine(&app::ExitCleanup);  // already registered: must not run twice
    app::CatalogText = "[*分组*|类别]";
    app::CurrentCategory = "类别";
    ui::Form* main = ui::FindOpenForm(app::kMainWindow);
    if (!main)
        return;
    if (mode == L"esc") {
        PostMessageW(main->Window(), WM_KEYDOWN, VK_ESCAPE, 0);
    } else if (mode == L"close") {
        HWND close = main->Find("自绘皮肤_关闭1");
        PostMessageW(close, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        PostMessageW(close, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    } else {
        main->RequestDestroy();
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    mode = argv[1];
    reportPath = argv[2];
    SetTimer(nullptr, 0, 50, &EndNow);
    return app::ProgramEntry();
}
