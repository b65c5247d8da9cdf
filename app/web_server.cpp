/*
 * Joins the configurable server host with one of the server's document paths into a plain HTTP
 * address.
 */
#include "app/web_server.h"

#include "app/site.h"

namespace app {

std::string webServerHost = kWebServer;

std::string WebServerUrl(std::string_view path)
{
    return "http://" + webServerHost + std::string(path);
}

}  // namespace app
