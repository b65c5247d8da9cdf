// The program-wide player: made before any window exists and destroyed by ExitCleanup.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace jv {
class FlashPlayer;
}

namespace app {

// The one player; exists from start-up until ExitCleanup (owned: DestroyPlayer runs its destructor,
// which unmaps the host module, then frees it). A player whose host module could not be mapped still
// exists, and its operations then do nothing.
extern std::unique_ptr<jv::FlashPlayer> Player;

void CreatePlayer();
void DestroyPlayer();

// The flash.dll image CreatePlayer maps: the block stored in the program. A test process may point
// this at another image before start-up to run the program with a player that has no module; the
// program never changes it.
using PlayerImageFunction = std::span<const std::uint8_t> (*)();
extern PlayerImageFunction playerImageImpl;

// What PlayerWindow asks of the player: make the control in a window, colour it, give it a
// movie.
void PlayerCreate(HWND window, int x, int y, int width, int height, int border);
void PlayerMove(int x, int y, int width, int height);
void PlayerBackgroundColor(int colour);
void PlayerMovie(const std::string& address);
// Whether the latest PlayerCreate gave a control to play in (see FlashPlayer::HasControl).
bool PlayerHasControl();

}  // namespace app
