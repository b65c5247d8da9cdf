// The yardstick for start-up timing: a bare Win32 program that shows one empty 776 x 510 window
// and ends on Esc or when its window is closed.
#include "bench/app/plain_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return apptest::RunPlainWindow(instance);
}
