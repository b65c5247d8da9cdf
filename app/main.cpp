// Jorvane.exe: reads no command line; everything happens in the start-up sequence.
#include <windows.h>

#include "app/single_instance.h"
#include "app/startup.h"
#include "win/system_library.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // Before anything loads a library by name: the system folder only, never the program's folder
    // (a Downloads folder, for the portable copy) or the current directory.
    jv::RestrictLibrarySearch();
    // A library that a system library loads later by name through a search of its own (Wine's
    // uxtheme, msimg32, looks in the program's folder whatever was restricted): loaded now from
    // the system folder, so that load finds it in the process.
    jv::LoadSystemLibrary("msimg32.dll");
    // Held while the program runs, closed by its end: the installer and the uninstaller wait for it.
    // A second start brings the running copy to the front instead, and ends.
    if (!app::TakeRunningMark())
        return 0;
    return app::ProgramEntry();
}
