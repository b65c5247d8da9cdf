// The program-wide player: made before any window exists and destroyed by ExitCleanup. The
// player component plugs in here; until it does, there is nothing to make or destroy.
#pragma once

namespace app {

void CreatePlayer();
void DestroyPlayer();

}  // namespace app

#include <windows.h>

#include <string>

namespace app {

// What PlayerWindow asks of the player: make the control in a window, colour it, give it a
// movie. Without a player (or without its host module) they do nothing.
void PlayerCreate(HWND window, int x, int y, int width, int height, int border);
void PlayerBackgroundColor(int colour);
void PlayerMovie(const std::string& address);

}  // namespace app
