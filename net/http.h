// HTTP GET over WinINet.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most one response body may bring. The largest real catalog is a few MB; a server that
// answers with more (misconfigured or hostile) would otherwise exhaust a 32-bit address space.
inline constexpr std::size_t kMaxResponseBytes = 32u << 20;

// How a request ended.
enum class HttpOutcome {
    Answered,      // a status line and headers came; the body, for a 200, is whole
    BadUrl,        // not an "http://host[:port]/path" URL, or no usable WinINet
    NoConnection,  // the server could not be reached, or closed the connection without answering
    TimedOut,      // no connection within the connect timeout, or no byte for the receive timeout
    Cut,           // the connection ended before the announced body had all come, or a compressed
                   // body could not be decoded
    TooLarge,      // the body is, or is announced as, larger than kMaxResponseBytes
    OutOfMemory,   // no memory for the body (or the request) on the way; nothing is kept
};

// Where the connection is given up: no connection within 10 s, then no byte in 20 s while
// sending the request or receiving the answer. A slow answer that keeps coming is never cut.
inline constexpr unsigned long kConnectTimeoutMs = 10000;
inline constexpr unsigned long kReceiveTimeoutMs = 20000;

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::BadUrl;
    int status = 0;    // the answer's status code, 0 without an answer
    std::string body;  // the bytes that arrived (of a 200 answer only)
    // The answer's validators (ETag, Last-Modified), as sent; empty when it sent none.
    std::string etag, lastModified;
};

// Validators of a copy the caller keeps: sent as If-None-Match and If-Modified-Since, so a server
// whose document has not changed answers 304 without a body. Empty ones are not sent.
struct HttpConditions {
    std::string etag, lastModified;
};

// Fetches an "http://host[:port]/path" URL with a plain HTTP/1.0 GET that bypasses local caches
// and stores no cookies. It asks for gzip where WinINet can decode it ("Accept-Encoding: gzip"),
// and the body given is always the decoded one; kMaxResponseBytes caps the decoded size, so a
// small compressed answer that would decode to gigabytes is dropped as TooLarge. Blocks the
// calling thread.
HttpResult HttpFetch(std::string_view url, const HttpConditions& conditions = {}) noexcept;

// HttpFetch, giving the body of a 200 answer (zero bytes included; what arrived, when cut), or an
// empty result for anything else: an error page is no document.
std::string HttpGet(std::string_view url) noexcept;
