// The program starts, works and ends with exit code 0 when the stored flash.dll image cannot be
// mapped: each kind of damage runs the real start-up sequence in a process of its own, whose
// player then holds no module and answers every operation with an empty result.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "tests/support/child_process.h"

namespace {

using apptest::WindowsPath;

// The exit code of a finished run, -1 when it did not end in time (it is then terminated).
long RunToEnd(std::wstring commandLine, DWORD milliseconds)
{
    return apptest::Process(std::move(commandLine)).ExitCode(milliseconds);
}

std::map<std::string, long long> ReadReport(const std::wstring& path)
{
    std::map<std::string, long long> seen;
    if (FILE* file = _wfopen(path.c_str(), L"r")) {
        char key[64];
        long long value = 0;
        while (std::fscanf(file, "%63s %lld", key, &value) == 2)
            seen[key] = value;
        std::fclose(file);
    }
    return seen;
}

TEST(CorruptBlock, ProgramRunsAndEndsWithAPlayerWithoutModule)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    for (const wchar_t* kind : {L"empty", L"truncated", L"dos-magic", L"pe-signature", L"import-name"}) {
        SCOPED_TRACE(std::string(kind, kind + wcslen(kind)));
        const std::wstring report = std::wstring(temp) + L"jv_corrupt_block_" + kind + L".txt";
        DeleteFileW(report.c_str());
        const std::wstring child = L"\"" + WindowsPath(JV_CORRUPT_BLOCK_CHILD) + L"\"";
        EXPECT_EQ(RunToEnd(child + L" " + kind + L" \"" + report + L"\"", 30000), 0);
        std::map<std::string, long long> seen = ReadReport(report);
        DeleteFileW(report.c_str());
        ASSERT_FALSE(seen.empty()) << "the exit routines did not run";

        const std::map<std::string, long long> expected = {
            {"main_window", 1},
            {"player", 1},
            {"module_base", 0},
            // PlayerWindow opens and closes as usual; its player makes no control.
            {"player_window", 1},
            {"control_window", 0},
            {"automation_object", 0},
            {"create_again", 0},
            {"movie_length", 0},
            {"flash_version", 0},
            {"background_colour", 0},
            {"playing", 0},
            {"player_window_left_open", 0},
            {"main_visible", 1},
            {"exit_cleanup_runs", 1},
            {"player_after_cleanup", 0},
        };
        EXPECT_EQ(seen, expected);
    }
}

}  // namespace
