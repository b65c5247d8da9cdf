#include "app/web_player_link.h"

#include "text/utf8.h"

namespace app {

std::string WebPlayerLink(std::string_view page, std::string_view playAddress)
{
    return std::string(page) + "?movie=" + jv::gbk::PercentEncode(jv::gbk::ToUtf8Lenient(playAddress));
}

}  // namespace app
