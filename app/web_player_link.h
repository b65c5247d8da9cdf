// The web player's address for a tutorial: where the player window sends it when there is no Flash
// control to play it in.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Every byte outside A-Z a-z 0-9 - _ . ~ written as %XX with upper-case hex digits.
std::string PercentEncode(std::string_view bytes);

// A code page 936 text as UTF-8. A byte that starts no valid character (a lead byte whose next
// byte cannot end it, an unmapped pair) becomes U+FFFD, and reading goes on with the next byte.
std::string Utf8FromText(std::string_view text);

// page followed by "?movie=" and the play address, as UTF-8, percent-encoded.
std::string WebPlayerLink(std::string_view page, std::string_view playAddress);

}  // namespace app
