// Where the catalog and version documents come from.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Host (and optional ":port") of the publisher's web server; the build's setting. Tests point
// the program at their own server through it; the program never changes it.
extern std::string webServerHost;

// The server's two documents: the tutorial catalog and the version document.
inline constexpr std::string_view kCatalogPath = "/kest/config.html";
inline constexpr std::string_view kVersionPath = "/kest/Vditionh.txt";

// "http://" host path, for one of the server's documents.
std::string WebServerUrl(std::string_view path);

}  // namespace app
