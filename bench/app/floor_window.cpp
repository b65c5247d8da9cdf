// The floor for start-up timing: a program that does exactly the start-up work Jorvane.exe
// cannot avoid, and nothing else: one HTTP GET of the version document through the program's own
// client (same flags, same server), ATL.DLL loaded and AtlAxWinInit called (what mapping the
// Flash host module needs), then one empty 776 x 510 window. Ends on Esc or when its window is
// closed.
#include <windows.h>

#include "app/web_server.h"
#include "net/http.h"
#include "bench/app/plain_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    HttpGet(app::WebServerUrl("/kest/Vditionh.txt"));
    if (HMODULE atl = LoadLibraryW(L"ATL.DLL")) {
        using Init = BOOL(WINAPI*)();
        if (auto init = reinterpret_cast<Init>(reinterpret_cast<void*>(GetProcAddress(atl, MAKEINTRESOURCEA(42)))))
            init();
    }
    return apptest::RunPlainWindow(instance);
}
