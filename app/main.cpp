// Jorvane.exe: reads no command line; everything happens in the start-up sequence.
#include <windows.h>

#include "app/startup.h"
#include "loader/system_library.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // Before anything loads a library by name: the system folder only, never the program's folder
    // (a Downloads folder, for the portable copy) or the current directory.
    jv::RestrictLibrarySearch();
    // Held while the program runs, closed by its end: the installer and the uninstaller wait for it.
    CreateMutexW(nullptr, FALSE, L"Local\\Jorvane.Running");
    return app::ProgramEntry();
}
