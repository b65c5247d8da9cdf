// A server that accepts and never answers must not hold the caller for ever.
#include "net/http.h"
#include "tests/fakes/http_server.h"

#include <gtest/gtest.h>

// Given up after the receive timeout: no byte for 20 s.
TEST(HttpFetch, GivesUpOnAServerThatNeverAnswers)
{
    TestHttpServer server;
    server.Set("/kest/Vditionh.txt", {.mode = HttpReply::Mode::Stall});
    const HttpResult result = HttpFetch(server.Url("/kest/Vditionh.txt"));
    EXPECT_EQ(result.outcome, HttpOutcome::TimedOut);
    EXPECT_TRUE(result.body.empty());
    EXPECT_EQ(server.RequestCount("/kest/Vditionh.txt"), 1);
}
