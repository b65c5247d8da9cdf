// Writing a whole file as the tools do: the new bytes replace the old in one step, and a write that
// fails anywhere on the way leaves the old file byte for byte as it was, with nothing beside it.
#include "tools/common/tool_io.h"
#include "win/replace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string TempPath(const char* name)
{
    return testing::TempDir() + name;
}

std::string Read(const std::string& path)
{
    std::string bytes;
    return ReadWholeFile(path, bytes) ? bytes : std::string("(unreadable)");
}

// The names in a folder.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// A fresh empty folder for one test.
std::string Folder(const char* name)
{
    const std::filesystem::path folder = TempPath(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

std::size_t failAt = 0;

TEST(WriteWholeFile, AWriteThatFailsAnywhereLeavesTheOldFileAsItWas)
{
    const std::string folder = Folder("tool_io_failing");
    const std::string path = folder + "catalog.html";
    const std::string old = "old catalog\r\n" + std::string(1000, 'o');
    std::string fresh;
    for (int i = 0; fresh.size() < 200000; ++i)
        fresh += "line " + std::to_string(i) + "\r\n";
    // Before the first byte, midway (after the first 64 KiB piece), and once every byte is written
    // but before the flush.
    for (std::size_t at : {std::size_t(0), std::size_t(1) << 16, fresh.size()}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(WriteWholeFile(path, old));
        failAt = at;
        {
            jv::Replace<bool (*)(std::size_t)> failing(writeFailureHook,
                                                       [](std::size_t written) { return written < failAt; });
            EXPECT_FALSE(WriteWholeFile(path, fresh));
        }
        EXPECT_TRUE(Read(path) == old) << "the old file changed";
        EXPECT_EQ(Names(folder), std::vector<std::string>{"catalog.html"}) << "a temporary file stayed";
    }
    // Unhindered, the new bytes replace the old, and a file that was not there is made.
    ASSERT_TRUE(WriteWholeFile(path, fresh));
    EXPECT_TRUE(Read(path) == fresh);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"catalog.html"});
    std::remove(path.c_str());
    ASSERT_TRUE(WriteWholeFile(path, "new"));
    EXPECT_EQ(Read(path), "new");
    std::remove(path.c_str());
    // A folder that is not there: nothing made.
    EXPECT_FALSE(WriteWholeFile(TempPath("no such folder/catalog.html"), "x"));
}

// Two runs writing the same output at once, each halfway through when the other starts: each
// writes its own temporary file, so the output is wholly one of the two and nothing is left beside.
TEST(WriteWholeFile, TwoWritesOfOneFileAtOnceLeaveOneOfThemWhole)
{
    const std::string folder = Folder("tool_io_together");
    const std::string path = folder + "catalog.html";
    const std::string texts[2] = {std::string(300000, 'a'), std::string(200000, 'b')};
    static std::mutex lock;
    static std::condition_variable changed;
    static int halfway;
    halfway = 0;
    // Each write, after its first piece, waits until the other has written its first piece too.
    jv::Replace<bool (*)(std::size_t)> meeting(writeFailureHook, [](std::size_t written) {
        if (written == std::size_t(1) << 16) {
            std::unique_lock<std::mutex> held(lock);
            ++halfway;
            changed.notify_all();
            changed.wait_for(held, std::chrono::seconds(60), [] { return halfway == 2; });
        }
        return true;
    });
    bool written[2] = {false, false};
    std::thread first([&] { written[0] = WriteWholeFile(path, texts[0]); });
    std::thread second([&] { written[1] = WriteWholeFile(path, texts[1]); });
    first.join();
    second.join();
    EXPECT_EQ(halfway, 2);
    EXPECT_TRUE(written[0]);
    EXPECT_TRUE(written[1]);
    const std::string now = Read(path);
    EXPECT_TRUE(now == texts[0] || now == texts[1]) << "the file holds " << now.size() << " bytes, not one write";
    EXPECT_EQ(Names(folder), std::vector<std::string>{"catalog.html"});
}

}  // namespace
