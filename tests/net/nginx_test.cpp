// HttpFetch against Debian's nginx set up as docs/publishing.md says (gzip for HTTP/1.0 requests,
// the validators on by default), started by with_nginx.sh on a loopback port: the press of a new
// catalog brings it compressed, an unchanged one a 304 without a body, a changed one the new
// catalog whole. What went over the wire is read from nginx's own access log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/http.h"
#include "tests/net/nginx_site.h"

namespace {

using nettest::Logged;

class NginxTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!site_.Open())
            GTEST_SKIP() << "run through tests/net/with_nginx.sh";
    }
    nettest::NginxSite site_;
};

// A catalog-like text that compresses as a real one does (names and codes repeat).
std::string Catalog(int entries, const char* tag)
{
    std::string text = "<html>[*分组*|类别一|类别二|*]\r\n类别一\r\n";
    for (int i = 0; i < entries; ++i)
        text += "<" + std::string(tag) + "教程" + std::to_string(i) + "$官方$_" + std::to_string(10000 + i) + "_>";
    text += "\r\n";
    for (int i = 0; i < entries; ++i)
        text += "_" + std::to_string(10000 + i) + "_http://127.0.0.1/movies/" + std::to_string(i) + ".swf\r\n";
    return text;
}

TEST_F(NginxTest, FirstPressCompressedThenA304ThenTheChangedCatalogWhole)
{
    const std::string first = Catalog(2000, "甲");
    ASSERT_TRUE(site_.Publish(first, 1));
    const HttpResult fresh = HttpFetch(site_.Url());
    ASSERT_EQ(fresh.outcome, HttpOutcome::Answered);
    EXPECT_EQ(fresh.status, 200);
    EXPECT_TRUE(fresh.body == first) << fresh.body.size() << " bytes of " << first.size();
    EXPECT_FALSE(fresh.etag.empty());
    EXPECT_FALSE(fresh.lastModified.empty());

    const HttpResult unchanged = HttpFetch(site_.Url(), {fresh.etag, fresh.lastModified});
    EXPECT_EQ(unchanged.outcome, HttpOutcome::Answered);
    EXPECT_EQ(unchanged.status, 304);
    EXPECT_TRUE(unchanged.body.empty());

    const std::string second = Catalog(2500, "乙");
    ASSERT_TRUE(site_.Publish(second, 2));
    const HttpResult changed = HttpFetch(site_.Url(), {fresh.etag, fresh.lastModified});
    ASSERT_EQ(changed.outcome, HttpOutcome::Answered);
    EXPECT_EQ(changed.status, 200);
    EXPECT_TRUE(changed.body == second) << changed.body.size() << " bytes of " << second.size();
    EXPECT_NE(changed.etag, fresh.etag);

    const std::vector<Logged> log = site_.LogLines(3);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].status, 200);
    EXPECT_EQ(log[0].encoding, "gzip");
    EXPECT_LT(log[0].bodyBytesSent, long(first.size() / 4)) << "compressed on the wire";
    EXPECT_EQ(log[1].status, 304);
    EXPECT_EQ(log[1].bodyBytesSent, 0);
    EXPECT_EQ(log[2].status, 200);
    EXPECT_EQ(log[2].encoding, "gzip");
    EXPECT_LT(log[2].bodyBytesSent, long(second.size() / 4));
}

}  // namespace
