// HTTP GET over WinINet.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most one response body may bring. The largest real catalog is a few MB; a server that
// answers with more (misconfigured or hostile) would otherwise exhaust a 32-bit address space.
inline constexpr std::size_t kMaxResponseBytes = 32u << 20;

// Fetches an "http://host[:port]/path" URL with a plain HTTP/1.0 GET that bypasses local caches
// and stores no cookies. Gives the body bytes that arrived (zero bytes included), or an empty
// result when the server cannot be reached, the request fails or the body grows past
// kMaxResponseBytes. The status is not inspected, so an error page's body is a body like any
// other. Blocks the calling thread; each phase of the request (connect, send, every receive)
// gives up after 30 seconds.
std::string HttpGet(std::string_view url) noexcept;
