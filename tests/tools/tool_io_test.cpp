// Writing a whole file as the tools do: the new bytes replace the old in one step, and a write that
// fails anywhere on the way leaves the old file byte for byte as it was, with nothing beside it.
#include "tools/common/tool_io.h"
#include "win/replace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

bool Exists(const std::string& path)
{
    std::string bytes;
    return ReadWholeFile(path, bytes);
}

std::size_t failAt = 0;

TEST(WriteWholeFile, AWriteThatFailsAnywhereLeavesTheOldFileAsItWas)
{
    const std::string path = TempPath("tool_io_catalog.html");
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
        EXPECT_FALSE(Exists(path + ".writing")) << "the temporary file stayed";
    }
    // Unhindered, the new bytes replace the old, and a file that was not there is made.
    ASSERT_TRUE(WriteWholeFile(path, fresh));
    EXPECT_TRUE(Read(path) == fresh);
    EXPECT_FALSE(Exists(path + ".writing"));
    std::remove(path.c_str());
    ASSERT_TRUE(WriteWholeFile(path, "new"));
    EXPECT_EQ(Read(path), "new");
    std::remove(path.c_str());
    // A folder that is not there: nothing made.
    EXPECT_FALSE(WriteWholeFile(TempPath("no such folder/catalog.html"), "x"));
}

}  // namespace
