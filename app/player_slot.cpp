#include "app/player_slot.h"

#include "player/flash_host/flash_module_block.h"
#include "player/flash_player.h"

namespace app {

std::unique_ptr<jv::FlashPlayer> Player;
PlayerImageFunction playerImageImpl = &jv::flash::StoredModuleImage;

void CreatePlayer()
{
    // Constructing maps the host module; a failed mapping is absorbed by the player.
    Player = std::make_unique<jv::FlashPlayer>(playerImageImpl());
}

void DestroyPlayer()
{
    Player.reset();  // unmaps the host module
}

void PlayerCreate(HWND window, int x, int y, int width, int height, int border)
{
    if (Player)
        Player->Create(window, x, y, width, height, border);
}

void PlayerMove(int x, int y, int width, int height)
{
    if (Player)
        Player->Move(x, y, width, height);
}

void PlayerBackgroundColor(int colour)
{
    if (Player)
        Player->BackgroundColor(colour);
}

void PlayerMovie(const std::string& address)
{
    if (Player)
        Player->Movie(address);
}

bool PlayerHasControl()
{
    return Player && Player->HasControl();
}

}  // namespace app
