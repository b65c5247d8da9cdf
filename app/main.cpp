// Jorvane.exe: reads no command line; everything happens in the start-up sequence.
#include <windows.h>

#include "app/startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return app::ProgramEntry();
}
