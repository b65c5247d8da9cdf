// The tests' message pump: runs the thread's queued messages the way the program's loop does;
// and the clicks they post.
#pragma once

#include <windows.h>

#include <functional>

namespace testsupport {

// Posts a press and release of the left button at a point of the control (client coordinates).
void PostClick(HWND control, int x = 3, int y = 3);

// Handles queued messages for about `milliseconds` (one pass for 0), waiting for input between
// passes, so posted clicks, deferred requests and window work run. A quit request stays queued.
void Pump(int milliseconds = 50);
// Handles queued messages until done() holds, waking as soon as a message arrives (so the wait adds
// no polling delay to what a benchmark measures); false when `milliseconds` pass first.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 20000);
// Destroys every open form, then pumps for `milliseconds` so what their destruction queued runs.
void DestroyOpenForms(int milliseconds = 10);

}  // namespace testsupport
