#include "app/player_slot.h"

namespace app {

void CreatePlayer()
{
    // The player object and its mapped host module are made here.
}

void DestroyPlayer()
{
    // The player object is destroyed here (it unmaps its host module).
}

}  // namespace app

namespace app {

void PlayerCreate(HWND, int, int, int, int, int) {}
void PlayerBackgroundColor(int) {}
void PlayerMovie(const std::string&) {}

}  // namespace app
