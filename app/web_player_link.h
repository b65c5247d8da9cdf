// The web player's address for a tutorial: where the player window sends it when there is no Flash
// control to play it in.
#pragma once

#include <string>
#include <string_view>

namespace app {

// page followed by "?movie=" and the play address, as UTF-8 (leniently: a byte that starts no
// character becomes U+FFFD), percent-encoded.
std::string WebPlayerLink(std::string_view page, std::string_view playAddress);

}  // namespace app
