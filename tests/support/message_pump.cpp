/*
 * Runs the thread's queue through ui::PumpPendingMessages, either for a fixed time or until a
 * condition holds. While idle it sleeps in MsgWaitForMultipleObjects, so new input wakes it at
 * once.
 */
#include "tests/support/message_pump.h"

#include <windows.h>

#include "ui/form.h"
#include "ui/runtime.h"

namespace testsupport {

void Pump(int milliseconds)
{
    const DWORD end = GetTickCount() + DWORD(milliseconds);
    for (;;) {
        ui::PumpPendingMessages();
        // The unsigned subtraction cast to int stays correct across GetTickCount wrapping. With
        // milliseconds 0 it is at most 0 after the first pass, so exactly one pass runs.
        const int left = int(end - GetTickCount());
        if (left <= 0)
            return;
        // Waits at most 10 ms, or whatever time is left if that is shorter, and returns early when
        // input arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(left < 10 ? left : 10), QS_ALLINPUT);
    }
}

bool PumpUntil(const std::function<bool()>& done, int milliseconds)
{
    const DWORD end = GetTickCount() + DWORD(milliseconds);
    // done() is checked before the time limit, so a condition already true returns true even with
    // milliseconds 0.
    while (!done()) {
        if (int(end - GetTickCount()) <= 0)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        ui::PumpPendingMessages();
    }
    return true;
}

void PostClick(HWND control, int x, int y)
{
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void DestroyOpenForms(int milliseconds)
{
    // Every form is destroyed first, then the pump runs the messages their destruction posted.
    for (ui::Form* form : ui::OpenForms())
        DestroyWindow(form->Window());
    Pump(milliseconds);
}

}  // namespace testsupport
