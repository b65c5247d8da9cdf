// Opens one view of the program for a screenshot: MainWindow on page 1 ("main"), on the
// tutorial page ("tutorials"; with the catalog of the build's server loaded and a category
// listed when the server answers), with the about or login window over it ("about", "login"),
// with the coming-soon notice up ("notice"), on page 1 after six presses of Tab, its focus cue on
// the sixth stop ("keyboard"), or the tutorial page in high contrast, a black scheme standing in
// for the system's ("contrast").
// Ends on Esc like the program.
//   usage: gallery.exe main|tutorials|about|login|notice|keyboard|contrast
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/about_window.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/shell_services.h"
#include "ui/contrast.h"
#include "ui/form.h"
#include "ui/runtime.h"

namespace {

void NoUrl(const std::string&)
{ }

// Once the catalog has arrived: selects the tree's fifth node and the list's first row.
void CALLBACK ShowCategory(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    ui::Form* main = ui::FindOpenForm(app::kMainWindow);
    if (!main)
        return;
    HWND tree = main->Find("树型框_教程目录");
    auto node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (int i = 0; i < 4 && node; ++i)
        node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, LPARAM(node)));
    if (node)
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(node));
    HWND list = main->Find("教程超级列表框");
    LVITEMW state{.state = LVIS_SELECTED | LVIS_FOCUSED, .stateMask = LVIS_SELECTED | LVIS_FOCUSED};
    SendMessageW(list, LVM_SETITEMSTATE, 0, LPARAM(&state));
    SetFocus(list);
}

// The colours of the system's black high-contrast scheme.
COLORREF HighContrastBlack(int index)
{
    switch (index) {
    case COLOR_WINDOW:
    case COLOR_BTNFACE:
    case COLOR_HIGHLIGHTTEXT:
        return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
        return RGB(255, 255, 255);
    case COLOR_HIGHLIGHT:
        return RGB(26, 235, 255);
    case COLOR_HOTLIGHT:
        return RGB(255, 255, 0);
    case COLOR_GRAYTEXT:
        return RGB(63, 242, 63);
    }
    return GetSysColor(index);
}

bool On()
{
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    std::string view = commandLine;
    app::openUrlImpl = &NoUrl;
    ui::Initialize();
    ui::Form* main = app::LoadMainWindow();
    if (!main)
        return 1;
    if (view == "contrast") {
        // What the system does when high contrast is switched on.
        ui::highContrastQuery = &On;
        ui::systemColourQuery = &HighContrastBlack;
        SendMessageW(main->Window(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    }
    if (view == "tutorials" || view == "contrast") {
        main->Dispatch("PS教程", ui::Event::Clicked);
        SetTimer(nullptr, 0, 1500, &ShowCategory);
    } else if (view == "keyboard") {
        SetFocus(main->Window());
        for (int press = 0; press < 6; ++press)
            PostMessageW(main->Window(), WM_KEYDOWN, VK_TAB, 1);
    } else if (view == "about") {
        ui::Form::Load(app::AboutWindowForm(), app::AboutWindowHandlers());
    } else if (view == "login") {
        ui::Form::Load(app::LoginWindowForm(), app::LoginWindowHandlers());
    } else if (view == "notice") {
        app::ShowMessage(app::kComingSoonText, app::kComingSoonTitle, MB_OK);
    }
    ui::QuitWhenLastFormCloses(true);
    ui::RunMessageLoop();
    return 0;
}
