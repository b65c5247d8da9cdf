#include "net/http.h"

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <memory>

#include "text/ascii.h"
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

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
// Windows gives WinINet requests these limits by default; set them explicitly so a server that
// accepts and never answers cannot hold the caller for ever where the default is missing.
constexpr DWORD kTimeoutMs = 30000;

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

void SetTimeouts(HINTERNET request)
{
    DWORD timeout = kTimeoutMs;
    for (DWORD option :
         {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
        Api()->InternetSetOptionA(request, option, &timeout, sizeof timeout);
}

// Whether the answer announces a body larger than kMaxResponseBytes (Content-Length).
bool AnnouncesTooMuch(HINTERNET request)
{
    char digits[32];
    DWORD size = sizeof digits;
    if (!Api()->HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, digits, &size, nullptr))
        return false;
    std::uint64_t length = 0;
    for (DWORD i = 0; i < size && digits[i] >= '0' && digits[i] <= '9'; ++i) {
        length = length * 10 + unsigned(digits[i] - '0');
        if (length > kMaxResponseBytes)
            return true;
    }
    return false;
}

std::string Fetch(std::string_view url)
{
    HttpUrl target;
    const WinInet* api = Api();
    if (!api || !ParseHttpUrl(url, target))
        return {};

    InternetHandle session(api->InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session)
        return {};
    InternetHandle connection(api->InternetConnectA(session.get(), target.host.c_str(), target.port, nullptr, nullptr,
                                                    INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection)
        return {};
    // An explicit request (not InternetOpenUrl) is what puts HTTP/1.0 on the wire.
    const char* acceptTypes[] = {"*/*", nullptr};
    constexpr DWORD kFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                             INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH;
    InternetHandle request(api->HttpOpenRequestA(connection.get(), "GET", target.path.c_str(), "HTTP/1.0", nullptr,
                                                 acceptTypes, kFlags, 0));
    if (!request)
        return {};
    SetTimeouts(request.get());
    if (!api->HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0))
        return {};
    // Past the cap, announced or not: an announced one is dropped without reading it.
    if (AnnouncesTooMuch(request.get()))
        return {};

    std::string body;
    char buffer[64 * 1024];
    DWORD got = 0;
    while (api->InternetReadFile(request.get(), buffer, sizeof buffer, &got) && got > 0) {
        if (got > kMaxResponseBytes - body.size())
            return {};  // past the cap: closing the request stops the transfer
        body.append(buffer, got);
    }
    return body;
}

}  // namespace

std::string HttpGet(std::string_view url) noexcept
{
    try {
        return Fetch(url);
    } catch (...) {
        return {};  // out of memory on the way: a failed download
    }
}
