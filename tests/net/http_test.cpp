// HttpGet against a real server on loopback.
#include "net/http.h"
#include "tests/fakes/http_server.h"
#include "tests/net/gzip_writer.h"

#include <gtest/gtest.h>

#include <optional>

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

TEST(HttpGet, GivesTheBodyOfEveryAnswerThatIsADocument)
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
    check("error page", {.status = 404, .body = "<html>gone</html>"}, "");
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

TEST(HttpFetch, TellsHowTheRequestEnded)
{
    TestHttpServer server;
    unsigned short freePort;
    {
        TestHttpServer probe;
        freePort = probe.Port();
    }
    struct Case {
        const char* name;
        HttpReply reply;
        HttpOutcome outcome;
        int status;
        std::string body;
    } cases[] = {
        {"document", {.body = "doc"}, HttpOutcome::Answered, 200, "doc"},
        {"empty document", {.body = ""}, HttpOutcome::Answered, 200, ""},
        {"not found", {.status = 404, .body = "<html>gone</html>"}, HttpOutcome::Answered, 404, ""},
        {"server error", {.status = 500, .body = "<html>oops</html>"}, HttpOutcome::Answered, 500, ""},
        {"not modified", {.status = 304}, HttpOutcome::Answered, 304, ""},
        {"closed without answer", {.mode = HttpReply::Mode::CloseWithoutAnswer}, HttpOutcome::NoConnection, 0, ""},
        {"cut", {.mode = HttpReply::Mode::CutShort, .body = "0123456789"}, HttpOutcome::Cut, 200, "01234"},
        {"announced past the cap",
         {.body = "x", .announcedSize = kMaxResponseBytes + 1},
         HttpOutcome::TooLarge,
         200,
         ""},
    };
    for (const Case& c : cases) {
        server.Set("/doc", c.reply);
        const HttpResult result = HttpFetch(server.Url("/doc"));
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.body, c.body) << c.name;
    }
    EXPECT_EQ(HttpFetch("http://127.0.0.1:" + std::to_string(freePort) + "/doc").outcome, HttpOutcome::NoConnection);
    EXPECT_EQ(HttpFetch("ftp://127.0.0.1/doc").outcome, HttpOutcome::BadUrl);
}

TEST(HttpFetch, SendsTheKeptCopysValidatorsAndTakesA304)
{
    TestHttpServer server;
    server.Set("/doc", {.body = "v1", .etag = "\"abc\""});
    const HttpResult first = HttpFetch(server.Url("/doc"));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "v1");
    EXPECT_EQ(first.etag, "\"abc\"");

    const std::string since = "Sat, 01 Jan 2022 00:00:00 GMT";
    const HttpResult unchanged = HttpFetch(server.Url("/doc"), {first.etag, since});
    EXPECT_EQ(unchanged.outcome, HttpOutcome::Answered);
    EXPECT_EQ(unchanged.status, 304);
    EXPECT_TRUE(unchanged.body.empty());
    // A value that would split the request is not sent.
    HttpFetch(server.Url("/doc"), {"\"x\"\r\nX-Injected: 1", ""});

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].find("If-"), std::string::npos) << requests[0];
    EXPECT_NE(requests[1].find("\r\nIf-None-Match: \"abc\"\r\n"), std::string::npos) << requests[1];
    EXPECT_NE(requests[1].find("\r\nIf-Modified-Since: " + since + "\r\n"), std::string::npos) << requests[1];
    EXPECT_EQ(requests[2].find("X-Injected"), std::string::npos) << requests[2];
}

TEST(HttpFetch, AsksForGzipAndGivesTheDecodedBody)
{
    using nettest::GzipRun;
    using nettest::GzipStored;
    const std::string catalog = "[*分组*|类别|*]" + std::string(100000, 'c');
    constexpr std::uint64_t kNone = HttpReply::kUnannounced;
    struct Case {
        const char* name;
        std::string sent;
        std::optional<std::uint64_t> announced;  // default: the size sent
        HttpOutcome outcome;
        std::string body;
    } cases[] = {
        {"announced", GzipStored(catalog), {}, HttpOutcome::Answered, catalog},
        {"unannounced", GzipStored(catalog), kNone, HttpOutcome::Answered, catalog},
        // Larger on the wire than decoded: not taken for a body cut short of its announced size.
        {"smaller than its encoding", GzipStored("1.2\r\n"), {}, HttpOutcome::Answered, "1.2\r\n"},
        {"empty", GzipStored(""), {}, HttpOutcome::Answered, ""},
        {"compressed", GzipRun('x', 1 + 258 * 4000), {}, HttpOutcome::Answered, std::string(1 + 258 * 4000, 'x')},
        {"not gzip at all", "plain text said to be gzip", {}, HttpOutcome::Cut, ""},
    };
    TestHttpServer server;
    for (const Case& c : cases) {
        server.Set("/doc", {.body = c.sent, .announcedSize = c.announced, .contentEncoding = "gzip"});
        const HttpResult result = HttpFetch(server.Url("/doc"));
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(result.status, 200) << c.name;
        EXPECT_EQ(result.body.size(), c.body.size()) << c.name;
        EXPECT_TRUE(result.body == c.body) << c.name;
    }
    for (const std::string& head : server.Requests()) {
        const size_t asked = head.find("\r\nAccept-Encoding: gzip\r\n");
        EXPECT_NE(asked, std::string::npos) << head;
        EXPECT_EQ(head.find("Accept-Encoding", asked + 3), std::string::npos) << "asked once: " << head;
        EXPECT_EQ(head.rfind("GET /doc HTTP/1.0\r\n", 0), 0u) << head;
    }
}

TEST(HttpGet, DropsADecodedBodyPastTheCap)
{
    // A few hundred KB on the wire that decode past the cap: the cap counts decoded bytes.
    struct Case {
        const char* name;
        std::uint64_t decoded;
        bool kept;
    } cases[] = {
        {"exactly the cap", kMaxResponseBytes, true},
        {"one byte past the cap", kMaxResponseBytes + 1, false},
        {"a gigabyte", 1ull << 30, false},
    };
    TestHttpServer server;
    for (const Case& c : cases) {
        // Whole streams up to just past the cap (a broken one is Cut, whatever its size); the
        // gigabyte's check value is never reached.
        const std::string sent = nettest::GzipRun('x', c.decoded, c.decoded <= kMaxResponseBytes + 1);
        server.Set("/kest/config.html", {.body = sent, .contentEncoding = "gzip"});
        const HttpResult result = HttpFetch(server.Url("/kest/config.html"));
        EXPECT_EQ(result.outcome, c.kept ? HttpOutcome::Answered : HttpOutcome::TooLarge) << c.name;
        EXPECT_EQ(result.body.size(), c.kept ? c.decoded : 0) << c.name << ", " << sent.size() << " bytes sent";
    }
}
