// HttpGet against a real server on loopback.
#include "net/http.h"
#include "tests/fakes/http_server.h"

#include <gtest/gtest.h>

TEST(HttpGet, SendsAPlainHttp10GetThatBypassesCaches)
{
    TestHttpServer server;
    server.Set("/kest/config.html", {.body = "catalog"});
    EXPECT_EQ(HttpGet(server.Url("/kest/config.html")), "catalog");
    server.Set("/kest/config.html", {.body = "changed"});
    EXPECT_EQ(HttpGet(server.Url("/kest/config.html")), "changed") << "a cached copy was served";

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string& head = requests[0];
    EXPECT_EQ(head.rfind("GET /kest/config.html HTTP/1.0\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nAccept: */*\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"), std::string::npos)
        << head;
    EXPECT_EQ(head.find("Cookie:"), std::string::npos) << head;
}

TEST(HttpGet, GivesTheBodyWhateverTheServerDoes)
{
    std::string zeros("ab\0cd\0", 6);
    std::string large(24 << 20, 'x');
    for (size_t i = 0; i < large.size(); i += 4096)
        large[i] = char('a' + i / 4096 % 26);
    TestHttpServer server;
    const auto check = [&](const char* name, const HttpReply& reply, const std::string& expected) {
        server.Set("/doc", reply);
        std::string body = HttpGet(server.Url("/doc"));
        EXPECT_EQ(body.size(), expected.size()) << name;
        EXPECT_TRUE(body == expected) << name;
    };
    check("plain body", {.body = "1.2\r\n"}, "1.2\r\n");
    check("empty body", {.body = ""}, "");
    check("error page", {.status = 404, .body = "<html>gone</html>"}, "<html>gone</html>");
    check("zero bytes kept", {.body = zeros}, zeros);
    check("slow answer", {.body = "late", .delayMs = 700}, "late");
    check("closed without answer", {.mode = HttpReply::Mode::CloseWithoutAnswer}, "");
    check("large body", {.body = large}, large);
}

TEST(HttpGet, DropsABodyPastTheCapLikeAFailedDownload)
{
    // Streamed by the server: the test never holds more than the one body it keeps.
    const std::string head = "[*分组*|类别|*]";
    // An announced size past the cap is dropped before anything is read: those servers send only
    // the head and close, so a kept partial body would show.
    constexpr std::uint64_t kNone = HttpReply::kUnannounced;
    struct Case {
        const char* name;
        std::uint64_t size;       // sent
        std::uint64_t announced;  // Content-Length, or kNone
        bool kept;
    } cases[] = {
        {"exactly the cap", kMaxResponseBytes, kMaxResponseBytes, true},
        {"one byte past the cap, announced", 0, kMaxResponseBytes + 1, false},
        {"one byte past the cap, unannounced", kMaxResponseBytes + 1, kNone, false},
        {"a few hundred MB, announced", 0, 600ull << 20, false},
        {"a few hundred MB, unannounced", 600ull << 20, kNone, false},  // more than a 32-bit process can hold twice
    };
    TestHttpServer server;
    for (const Case& c : cases) {
        server.Set("/kest/config.html", {.body = head, .streamedSize = c.size, .announcedSize = c.announced});
        const std::string body = HttpGet(server.Url("/kest/config.html"));
        if (c.kept) {
            EXPECT_EQ(body.size(), c.size) << c.name;
            EXPECT_EQ(body.substr(0, head.size()), head) << c.name;
            EXPECT_EQ(body.find_first_not_of('x', head.size()), std::string::npos) << c.name;
        } else {
            EXPECT_TRUE(body.empty()) << c.name << ": " << body.size() << " bytes";
        }
    }
    EXPECT_EQ(server.RequestCount("/kest/config.html"), int(std::size(cases)));
}

TEST(HttpGet, KeepsWhatArrivedOfACutBody)
{
    TestHttpServer server;
    server.Set("/doc", {.mode = HttpReply::Mode::CutShort, .body = std::string(200000, 'k')});
    std::string body = HttpGet(server.Url("/doc"));
    EXPECT_LE(body.size(), 100000u);
    EXPECT_EQ(body, std::string(body.size(), 'k'));
}

TEST(HttpGet, FailsEmptyWithoutAServerOrAUsableUrl)
{
    unsigned short freePort;
    {
        TestHttpServer probe;
        freePort = probe.Port();
    }
    EXPECT_EQ(HttpGet("http://127.0.0.1:" + std::to_string(freePort) + "/kest/config.html"), "");
    for (const char* url : {"", "127.0.0.1/x", "ftp://127.0.0.1/x", "http://", "http://:80/x",
                            "http://127.0.0.1:99999/x", "http://127.0.0.1:x/y"})
        EXPECT_EQ(HttpGet(url), "") << url;
}
