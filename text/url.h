// Bytes made fit for a URL.
#pragma once

#include <string>
#include <string_view>

namespace jv::url {

// Every byte but the unreserved ones of RFC 3986 (letters, digits, "-", "_", ".", "~") as %XX.
std::string PercentEncode(std::string_view bytes);

}  // namespace jv::url
