// The tests' message pump: runs the thread's queued messages the way the program's loop does.
#pragma once

namespace testsupport {

// Handles queued messages for about `milliseconds` (one pass for 0), waiting for input between
// passes, so posted clicks, deferred requests and window work run. A quit request stays queued.
void Pump(int milliseconds = 50);

}  // namespace testsupport
