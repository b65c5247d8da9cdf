// The site that tests/net/with_nginx.sh serves, seen from a Windows program beside it: where the
// catalog goes, and what nginx's access log says went over the wire.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace nettest {

// One access log line.
struct Logged {
    int status = 0;
    long bytesSent = 0;      // head and body
    long bodyBytesSent = 0;  // body as sent (compressed, when it was)
    std::string encoding;    // Content-Encoding, "-" for none
};

class NginxSite {
public:
    // False when the program was not started by with_nginx.sh.
    bool Open()
    {
        const char* port = std::getenv("JV_NGINX_PORT");
        const char* plain = std::getenv("JV_NGINX_PLAIN_PORT");
        const char* folder = std::getenv("JV_NGINX_DIR");
        if (!port || !plain || !folder)
            return false;
        url_ = std::string("http://127.0.0.1:") + port + "/kest/config.html";
        plainUrl_ = std::string("http://127.0.0.1:") + plain + "/kest/config.html";
        folder_ = apptest::WindowsPath(folder);
        return true;
    }
    const std::string& Url() const { return url_; }            // the compressing server
    const std::string& PlainUrl() const { return plainUrl_; }  // nginx's defaults

    // Writes the catalog and dates it: nginx's validators are the file's time (to the second) and
    // size, so each version gets a minute of its own.
    bool Publish(const std::string& text, int version) const
    {
        const std::wstring path = folder_ + L"\\www\\kest\\config.html";
        {
            std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
            out << text;
            if (!out.flush())
                return false;
        }
        HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        SYSTEMTIME day{2026, 1, 0, 1, 8, WORD(version % 60), 0, 0};
        FILETIME written;
        const bool dated = SystemTimeToFileTime(&day, &written) && SetFileTime(file, nullptr, nullptr, &written);
        CloseHandle(file);
        return dated;
    }

    // The log's lines once it has `count` of them (nginx writes a line as the request ends, which
    // may be just after the client has its last byte); fewer if they never come.
    std::vector<Logged> LogLines(size_t count) const
    {
        std::vector<Logged> lines;
        apptest::WaitFor(
            [&] {
                lines.clear();
                std::ifstream in(std::filesystem::path(folder_ + L"\\access.log"));
                for (std::string line; std::getline(in, line);) {
                    std::istringstream fields(line);
                    Logged logged;
                    fields >> logged.status >> logged.bytesSent >> logged.bodyBytesSent >> logged.encoding;
                    lines.push_back(logged);
                }
                return lines.size() >= count;
            },
            30);
        return lines;
    }

private:
    std::string url_, plainUrl_;
    std::wstring folder_;
};

}  // namespace nettest
