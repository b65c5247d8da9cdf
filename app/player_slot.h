// The program-wide player: made before any window exists and destroyed by ExitCleanup. The
// player component plugs in here; until it does, there is nothing to make or destroy.
#pragma once

namespace app {

void CreatePlayer();
void DestroyPlayer();

}  // namespace app
