// The catalog road where memory runs short or a download is left behind at shutdown: the worker
// and the catalog sink turn a failed allocation into a failed load and the program goes on, and
// stopping the loads frees a download already posted to the UI thread. Every allocation of this
// program goes through the tests' operator new, which counts what is alive, and its hook fails on
// request.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>

#include "app/catalog_load.h"
#include "app/globals.h"
#include "app/kept_catalog.h"
#include "app/main_window.h"
#include "app/site.h"
#include "app/web_server.h"
#include "tests/app/app_test_support.h"
#include "tests/fakes/http_server.h"
#include "tests/support/allocation_hook.h"
#include "tests/support/forms_test.h"
#include "tests/support/message_pump.h"
#include "ui/runtime.h"

namespace {

// While nonzero: allocations of exactly this many bytes fail on every thread but this one.
std::atomic<std::size_t> failingSize{0};
std::atomic<DWORD> sparedThread{0};
// While set: every allocation on this thread fails.
std::atomic<DWORD> failingThread{0};
// The first thread an allocation of failingSize failed on, so a test can wait for it to end.
std::atomic<HANDLE> failedThread{nullptr};

void FailWhereAsked(std::size_t size)
{
    const DWORD thread = GetCurrentThreadId();
    if (failingSize && size == failingSize && thread != sparedThread) {
        HANDLE none = nullptr;
        HANDLE self = OpenThread(SYNCHRONIZE, FALSE, thread);
        if (!failedThread.compare_exchange_strong(none, self) && self)
            CloseHandle(self);
        throw std::bad_alloc();
    }
    if (failingThread && failingThread == thread)
        throw std::bad_alloc();
}

using testsupport::Pump;
using testsupport::PumpUntil;

const std::string kCatalog = "[a]<a>(101)_名字$\r\n";

class CatalogMemory : public testsupport::FormsTest {
protected:
    void SetUp() override
    {
        testsupport::SetAllocationHook(&FailWhereAsked);
        app::webServerHost = server.Host();
        app::CatalogText.clear();
        server.Set("/kest/config.html", {.body = kCatalog});
        main = app::LoadMainWindow();
        ASSERT_NE(main, nullptr);
        Pump();
    }
    void TearDown() override
    {
        failingSize = 0;
        failingThread = 0;
        testsupport::SetAllocationHook(nullptr);
        if (HANDLE thread = failedThread.exchange(nullptr))
            CloseHandle(thread);
        app::StopCatalogLoads();
        FormsTest::TearDown();
        app::webServerHost = app::kWebServer;
    }
    // After a load that failed, the next one fills the catalog as usual.
    void ExpectTheNextLoadWorks()
    {
        app::StartCatalogLoad(*main);
        EXPECT_TRUE(PumpUntil([] { return app::CatalogText == kCatalog; })) << "the program goes on";
        EXPECT_TRUE(IsWindow(main->Window()));
    }

    apptest::ShellRecorder shell;
    TestHttpServer server;
    ui::Form* main = nullptr;
};

// A download that has arrived but not yet been dispatched when the program ends is freed by
// StopCatalogLoads, not left behind in the queue.
TEST_F(CatalogMemory, StoppingTheLoadsFreesADownloadAlreadyPosted)
{
    constexpr std::size_t kSize = 8 << 20;
    server.Set("/kest/config.html", {.body = "[a]" + std::string(kSize, 'a')});
    const long long before = testsupport::LiveAllocatedBytes();
    app::StartCatalogLoad(*main);
    ASSERT_TRUE(apptest::WaitForQueuedArrival());
    EXPECT_GE(testsupport::LiveAllocatedBytes() - before, static_cast<long long>(kSize))
        << "the text waits in the queue";
    app::StopCatalogLoads();
    // The worker may still be freeing its own buffers; the posted text goes at once.
    EXPECT_TRUE(PumpUntil([&] {
        return testsupport::LiveAllocatedBytes() - before < static_cast<long long>(kSize / 2);
    })) << "the posted text was freed";
    Pump();
    EXPECT_TRUE(app::CatalogText.empty()) << "nothing reached the catalog after the stop";
}

// No memory for the downloaded text on the worker, not even to say so: its load ends as a failed
// download does, and the program goes on.
TEST_F(CatalogMemory, AWorkerOutOfMemoryEndsItsLoadAsAFailedDownload)
{
    // One load first: the server's own bookkeeping of the path then allocates nothing more.
    ExpectTheNextLoadWorks();
    app::CatalogText = "旧的";
    sparedThread = GetCurrentThreadId();
    // What the worker hands over: the text, why it failed, the kept copy's line, the text's two
    // validators and two flags.
    failingSize = 4 * sizeof(std::string) + 2 * sizeof(void*);
    app::StartCatalogLoad(*main);
    // The worker's allocation failed, and whatever it posted has been taken in once it ended.
    ASSERT_TRUE(PumpUntil([] { return failedThread.load() != nullptr; }));
    EXPECT_EQ(WaitForSingleObject(failedThread.load(), 20000), WAIT_OBJECT_0);
    Pump();
    failingSize = 0;
    // Even with nothing handed over, the load has ended and says why; the view stays.
    EXPECT_EQ(app::CatalogText, "旧的");
    EXPECT_EQ(apptest::WindowText(main->Find(app::main_controls::kCatalogStatus)),
              std::string(app::kCatalogFailedText) + "内存不足");
    server.Set("/kest/config.html", {.body = kCatalog});
    ExpectTheNextLoadWorks();
}

// No memory while the arrival is taken in on the UI thread: the sink's handler fails, the catalog
// in view stays as after a failed download, and the sink and the window still answer.
TEST_F(CatalogMemory, TheSinkOutOfMemoryEndsItsLoadAsAFailedDownload)
{
    app::CatalogText = "旧的";
    app::StartCatalogLoad(*main);
    ASSERT_TRUE(apptest::WaitForQueuedArrival());
    failingThread = GetCurrentThreadId();
    ui::PumpPendingMessages();
    failingThread = 0;
    EXPECT_EQ(app::CatalogText, "旧的");
    ExpectTheNextLoadWorks();
}

// While set: allocations of a megabyte or more fail on every thread but this one.
std::atomic<DWORD> largeSparedThread{0};

void FailLargeAllocations(std::size_t size)
{
    if (largeSparedThread && size >= (1u << 20) && GetCurrentThreadId() != largeSparedThread)
        throw std::bad_alloc();
}

// Memory running out while the body comes in is told as what it is, not as a server that could not
// be reached; the catalog in view stays.
TEST_F(CatalogMemory, MemoryRunningOutDuringTheDownloadIsToldAsSuch)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    app::keptCatalogFolder = std::wstring(temp) + L"jorvane-none-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    main->SelectPage(app::main_controls::kPages, 2);
    app::CatalogText = kCatalog;
    // Made by the server as it sends: only the program's copy grows past a megabyte.
    server.Set("/kest/config.html", {.body = "[a]", .streamedSize = 8 << 20});
    largeSparedThread = GetCurrentThreadId();
    testsupport::SetAllocationHook(&FailLargeAllocations);
    app::StartCatalogLoad(*main);
    HWND retry = main->Find(app::main_controls::kRetryButton);
    const bool ended = PumpUntil([&] { return IsWindowVisible(retry) != FALSE; });
    testsupport::SetAllocationHook(&FailWhereAsked);
    largeSparedThread = 0;
    app::keptCatalogFolder.clear();
    ASSERT_TRUE(ended);
    EXPECT_EQ(apptest::WindowText(main->Find(app::main_controls::kCatalogStatus)),
              std::string(app::kCatalogFailedText) + "内存不足");
    EXPECT_EQ(app::CatalogText, kCatalog);
    server.Set("/kest/config.html", {.body = kCatalog});
    app::CatalogText.clear();
    ExpectTheNextLoadWorks();
}

}  // namespace
