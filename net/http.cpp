#include "net/http.h"

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "text/ascii.h"
#include "win/guard.h"
#include "win/system_library.h"

namespace {

// WinINet, loaded from the system folder on the first request: a static import would be looked for
// beside the program first, where anyone may have put a wininet.dll.
struct WinInet {
    decltype(&::InternetOpenA) InternetOpenA = nullptr;
    decltype(&::InternetConnectA) InternetConnectA = nullptr;
    decltype(&::HttpOpenRequestA) HttpOpenRequestA = nullptr;
    decltype(&::InternetSetOptionA) InternetSetOptionA = nullptr;
    decltype(&::HttpSendRequestA) HttpSendRequestA = nullptr;
    decltype(&::HttpQueryInfoA) HttpQueryInfoA = nullptr;
    decltype(&::InternetReadFile) InternetReadFile = nullptr;
    decltype(&::InternetCloseHandle) InternetCloseHandle = nullptr;
};

template <typename Function>
bool Find(HMODULE library, const char* name, Function& function)
{
    function = jv::SystemFunction<Function>(library, name);
    return function != nullptr;
}

WinInet LoadWinInet()
{
    WinInet w;
    HMODULE library = jv::LoadSystemLibrary("wininet.dll");
    if (library && Find(library, "InternetOpenA", w.InternetOpenA) &&
        Find(library, "InternetConnectA", w.InternetConnectA) &&
        Find(library, "HttpOpenRequestA", w.HttpOpenRequestA) &&
        Find(library, "InternetSetOptionA", w.InternetSetOptionA) &&
        Find(library, "HttpSendRequestA", w.HttpSendRequestA) && Find(library, "HttpQueryInfoA", w.HttpQueryInfoA) &&
        Find(library, "InternetReadFile", w.InternetReadFile) &&
        Find(library, "InternetCloseHandle", w.InternetCloseHandle))
        return w;
    return {};
}

// The functions, or nullptr when the system has no usable WinINet (every request then fails).
const WinInet* Api()
{
    static const WinInet table = LoadWinInet();  // loaded once, by whichever thread asks first
    return table.InternetCloseHandle ? &table : nullptr;
}

// ERROR_INTERNET_DECODING_FAILED, which the toolchain's wininet.h does not name.
constexpr DWORD kDecodingFailed = 12175;

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

struct InternetCloser {
    void operator()(HINTERNET handle) const { Api()->InternetCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetCloser>;

struct HttpUrl {
    std::string host;
    INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
    std::string path;
};

bool ParseHttpUrl(std::string_view url, HttpUrl& out)
{
    constexpr std::string_view kScheme = "http://";
    if (url.size() < kScheme.size())
        return false;
    for (size_t i = 0; i < kScheme.size(); ++i) {
        if (jv::AsciiLower(url[i]) != kScheme[i])
            return false;
    }
    url.remove_prefix(kScheme.size());
    size_t slash = url.find('/');
    std::string_view authority = url.substr(0, slash);
    out.path = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
    size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos) {
        unsigned port = 0;
        std::string_view digits = authority.substr(colon + 1);
        if (digits.empty() || digits.size() > 5)
            return false;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return false;
            port = port * 10 + unsigned(c - '0');
        }
        if (port == 0 || port > 65535)
            return false;
        out.port = INTERNET_PORT(port);
        authority = authority.substr(0, colon);
    }
    out.host = std::string(authority);
    return !out.host.empty();
}

// WinINet's receive timeout bounds each wait on the socket, so it is the longest silence allowed,
// not a limit on the whole transfer.
void SetTimeouts(HINTERNET request)
{
    const struct {
        DWORD option;
        DWORD ms;
    } timeouts[] = {{INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeoutMs},
                    {INTERNET_OPTION_SEND_TIMEOUT, kReceiveTimeoutMs},
                    {INTERNET_OPTION_RECEIVE_TIMEOUT, kReceiveTimeoutMs}};
    for (auto [option, ms] : timeouts)
        Api()->InternetSetOptionA(request, option, &ms, sizeof ms);
}

// A failed call: a timeout when WinINet says so, or when the call waited at least as long as the
// shortest timeout (Wine reports a receive timeout as a lost connection); a refusal or a reset
// comes at once.
HttpOutcome FailedCallOutcome(DWORD error, ULONGLONG startedMs)
{
    const bool waited = GetTickCount64() - startedMs + 1000 >= kConnectTimeoutMs;
    return error == ERROR_INTERNET_TIMEOUT || waited ? HttpOutcome::TimedOut : HttpOutcome::NoConnection;
}

int StatusOf(HINTERNET request)
{
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!Api()->HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return 0;
    return int(status);
}

// The body size the answer announces (Content-Length): kNotAnnounced without one, and anything
// past kMaxResponseBytes as kMaxResponseBytes + 1.
constexpr std::uint64_t kNotAnnounced = ~0ull;
std::uint64_t AnnouncedSize(HINTERNET request)
{
    char digits[32];
    DWORD size = sizeof digits;
    if (!Api()->HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, digits, &size, nullptr) || size == 0)
        return kNotAnnounced;
    std::uint64_t length = 0;
    for (DWORD i = 0; i < size; ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return kNotAnnounced;
        length = length * 10 + unsigned(digits[i] - '0');
        if (length > kMaxResponseBytes)
            return kMaxResponseBytes + 1;
    }
    return length;
}

// Asks WinINet to decode gzip and deflate bodies itself; false where it cannot (the body would
// then come as sent, so no encoding is asked for).
bool AskForDecoding(HINTERNET request)
{
    BOOL on = TRUE;
    return Api()->InternetSetOptionA(request, INTERNET_OPTION_HTTP_DECODING, &on, sizeof on) != FALSE;
}

// A response header's value; empty when absent.
std::string HeaderText(HINTERNET request, DWORD which)
{
    char text[1024];
    DWORD size = sizeof text;
    if (!Api()->HttpQueryInfoA(request, which, text, &size, nullptr) || size >= sizeof text)
        return {};
    return std::string(text, size);
}

// One request header, or nothing when the value could break the request apart.
std::string Header(const char* name, const std::string& value)
{
    if (value.empty() || value.size() > 512 || value.find_first_of("\r\n") != std::string::npos)
        return {};
    return std::string(name) + ": " + value + "\r\n";
}

HttpResult Fetch(std::string_view url, const HttpConditions& conditions)
{
    HttpResult result;
    HttpUrl target;
    const WinInet* api = Api();
    if (!api || !ParseHttpUrl(url, target))
        return result;
    result.outcome = HttpOutcome::NoConnection;

    InternetHandle session(api->InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session)
        return result;
    InternetHandle connection(api->InternetConnectA(session.get(), target.host.c_str(), target.port, nullptr, nullptr,
                                                    INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection)
        return result;
    // An explicit request (not InternetOpenUrl) is what puts HTTP/1.0 on the wire.
    const char* acceptTypes[] = {"*/*", nullptr};
    constexpr DWORD kFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                             INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH;
    InternetHandle request(api->HttpOpenRequestA(connection.get(), "GET", target.path.c_str(), "HTTP/1.0", nullptr,
                                                 acceptTypes, kFlags, 0));
    if (!request)
        return result;
    SetTimeouts(request.get());
    const bool decoding = AskForDecoding(request.get());
    const std::string headers = (decoding ? "Accept-Encoding: gzip\r\n" : "") +
                                Header("If-None-Match", conditions.etag) +
                                Header("If-Modified-Since", conditions.lastModified);
    const ULONGLONG sentMs = GetTickCount64();
    if (!api->HttpSendRequestA(request.get(), headers.empty() ? nullptr : headers.c_str(), DWORD(headers.size()),
                               nullptr, 0)) {
        result.outcome = FailedCallOutcome(GetLastError(), sentMs);
        return result;
    }
    result.status = StatusOf(request.get());
    if (result.status == 0)
        return result;  // closed without a status line: nothing answered
    result.outcome = HttpOutcome::Answered;
    result.etag = HeaderText(request.get(), HTTP_QUERY_ETAG);
    result.lastModified = HeaderText(request.get(), HTTP_QUERY_LAST_MODIFIED);
    if (result.status != 200)
        return result;  // closing the request drops whatever body came with it
    // Past the cap, announced or not: an announced one is dropped without reading it. A compressed
    // body announces its size on the wire, not the decoded size that the cap is about, so only the
    // bytes WinINet decodes count (Wine drops the Content-Length of a body it decodes).
    const std::string encoding = HeaderText(request.get(), HTTP_QUERY_CONTENT_ENCODING);
    const bool encoded = decoding && !encoding.empty() && jv::AsciiLowered(encoding) != "identity";
    const std::uint64_t announced = encoded ? kNotAnnounced : AnnouncedSize(request.get());
    if (announced != kNotAnnounced && announced > kMaxResponseBytes) {
        result.outcome = HttpOutcome::TooLarge;
        return result;
    }

    char buffer[64 * 1024];
    for (;;) {
        DWORD got = 0;
        const ULONGLONG readMs = GetTickCount64();
        if (!api->InternetReadFile(request.get(), buffer, sizeof buffer, &got)) {
            // A body that cannot be decoded is as broken as one cut short, however long it took.
            const DWORD error = GetLastError();
            const bool timedOut = error != kDecodingFailed && FailedCallOutcome(error, readMs) == HttpOutcome::TimedOut;
            result.outcome = timedOut ? HttpOutcome::TimedOut : HttpOutcome::Cut;
            break;
        }
        if (got == 0)
            break;
        if (got > kMaxResponseBytes - result.body.size()) {
            result.outcome = HttpOutcome::TooLarge;  // closing the request stops the transfer
            result.body.clear();
            return result;
        }
        result.body.append(buffer, got);
    }
    if (result.outcome == HttpOutcome::Answered && announced != kNotAnnounced && result.body.size() < announced)
        result.outcome = HttpOutcome::Cut;
    return result;
}

}  // namespace

HttpResult HttpFetch(std::string_view url, const HttpConditions& conditions) noexcept
{
    // Out of memory on the way (the only exception the fetch lets through): said as such, not as a
    // server that could not be reached.
    return jv::NoThrow([&] { return Fetch(url, conditions); },
                       [] {
                           HttpResult result;
                           result.outcome = HttpOutcome::OutOfMemory;
                           return result;
                       });
}

std::string HttpGet(std::string_view url) noexcept
{
    HttpResult result = HttpFetch(url);
    if (result.outcome == HttpOutcome::TooLarge || result.status != 200)
        return {};
    return std::move(result.body);
}
