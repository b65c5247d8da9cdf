/*
 * Builds the web player's address: the page, then a movie parameter holding the play address
 * converted from GBK to UTF-8 and percent-encoded.
 */
#include "app/web_player_link.h"

#include "text/gbk.h"
#include "text/url.h"

namespace app {

std::string WebPlayerLink(std::string_view page, std::string_view playAddress)
{
    return std::string(page) + "?movie=" + jv::url::PercentEncode(jv::gbk::ToUtf8Lenient(playAddress));
}

}  // namespace app
