// A server that accepts and never answers must not hold the caller for ever.
#include "net/http.h"
#include "tests/fakes/http_server.h"

#include <gtest/gtest.h>

TEST(HttpGet, GivesUpOnAServerThatNeverAnswers)
{
    TestHttpServer server;
    server.Set("/kest/Vditionh.txt", {.mode = HttpReply::Mode::Stall});
    EXPECT_EQ(HttpGet(server.Url("/kest/Vditionh.txt")), "");
    EXPECT_EQ(server.RequestCount("/kest/Vditionh.txt"), 1);
}
