// HttpFetch where memory runs out while the body comes in: the request ends as out of memory, not
// as a server that could not be reached. Every allocation of this program goes through the tests'
// operator new, whose hook fails the large ones on request.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "net/http.h"
#include "tests/fakes/http_server.h"
#include "tests/support/allocation_hook.h"

namespace {

// While set: allocations of a megabyte or more fail on this thread.
std::atomic<DWORD> failingThread{0};

void FailLargeAllocations(std::size_t size)
{
    if (size >= (1u << 20) && GetCurrentThreadId() == failingThread)
        throw std::bad_alloc();
}

TEST(HttpFetch, MemoryRunningOutIsToldAsSuch)
{
    TestHttpServer server;
    // Made by the server as it sends: only the fetched copy grows past a megabyte.
    server.Set("/doc", {.body = "[a]", .streamedSize = 8 << 20});
    testsupport::SetAllocationHook(&FailLargeAllocations);
    failingThread = GetCurrentThreadId();
    const HttpResult result = HttpFetch(server.Url("/doc"));
    failingThread = 0;
    testsupport::SetAllocationHook(nullptr);
    EXPECT_EQ(result.outcome, HttpOutcome::OutOfMemory);
    EXPECT_TRUE(result.body.empty());
    EXPECT_EQ(HttpGet(server.Url("/doc")).size(), 8u << 20) << "the next request works";
}

}  // namespace
