#include "tests/support/message_pump.h"

#include <windows.h>

#include "ui/runtime.h"

namespace testsupport {

void Pump(int milliseconds)
{
    const DWORD end = GetTickCount() + DWORD(milliseconds);
    for (;;) {
        ui::PumpPendingMessages();
        const int left = int(end - GetTickCount());
        if (left <= 0)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(left < 10 ? left : 10), QS_ALLINPUT);
    }
}

}  // namespace testsupport
