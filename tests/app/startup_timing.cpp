// Start-up timing: process start to a visible 776 x 510 main window, for Jorvane.exe and for a
// bare Win32 program, alternating, in the same Wine session. Prints medians and peak working
// sets; asserts nothing.
//   usage: app.startup_timing.exe [ROUNDS]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/child_process.h"

namespace {

using apptest::WindowsPath;

// Only a window whose outer rectangle is exactly 776 by 510 pixels counts, so any other window of
// the process with a different size is passed over and the clock keeps running.
bool IsMainWindowSized(HWND window)
{
    RECT rect;
    return GetWindowRect(window, &rect) && rect.right - rect.left == 776 && rect.bottom - rect.top == 510;
}

// milliseconds stays -1 when no sized window appeared, and main takes any negative value as
// failure.
struct Sample {
    double milliseconds = -1;
    double cpuMilliseconds = 0;  // user + kernel time of the process until its window showed
    double peakMegabytes = 0;
};

// GetProcessTimes reports in 100-nanosecond units, so dividing the summed kernel and user ticks by
// 10000 gives milliseconds; for example, 1,500,000 ticks is 150 ms. A failed call yields 0.
double CpuMilliseconds(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    auto ticks = [](FILETIME t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return double(ticks(kernel) + ticks(user)) / 10000.0;
}

// Polls about once a millisecond, for at most 20000 tries, for the process's sized window. The
// wall time runs from just before CreateProcessW to the poll that found it. The process is then
// asked to close with Escape, given 10 s, and terminated if it is still running.
Sample Measure(const std::wstring& program)
{
    Sample sample;
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    // Quoting the path keeps a path that contains spaces as one argument.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION info{};
    // The start time is read before CreateProcessW, so process creation itself is counted.
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return sample;
    HWND found = nullptr;
    for (int i = 0; i < 20000 && !found; ++i) {
        found = apptest::FindProcessWindow(info.dwProcessId, &IsMainWindowSized);
        if (!found)
            Sleep(1);
    }
    QueryPerformanceCounter(&now);
    if (found) {
        sample.milliseconds = double(now.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
        // CPU time is read at once, before the settling sleep, so it covers start-up only.
        sample.cpuMilliseconds = CpuMilliseconds(info.hProcess);
        Sleep(300);  // let start-up settle before reading the peak
        PROCESS_MEMORY_COUNTERS counters{sizeof counters};
        if (GetProcessMemoryInfo(info.hProcess, &counters, sizeof counters))
            sample.peakMegabytes = double(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
        // The Escape key-down is only posted; the bounded wait below covers a program that does
        // not close on it.
        PostMessageW(found, WM_KEYDOWN, VK_ESCAPE, 0);
    }
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return sample;
}

// Takes the vector by value so that sorting leaves the caller's copy alone. For even counts it
// returns the upper middle: {3,1,4,2} sorts to {1,2,3,4} and gives values[2] = 3. An empty vector
// gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    // A non-numeric or zero argument makes atoi return 0, which max lifts to 1 round; with no
    // argument the run uses 7 rounds.
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::wstring programs[2] = {WindowsPath(JV_PROGRAM), WindowsPath(JV_BARE_PROGRAM)};
    const char* names[2] = {"Jorvane.exe", "bare window"};
    std::vector<double> times[2], cpu[2], peaks[2];
    // The result is discarded.
    Measure(programs[0]);  // warm-up: file cache and Wine's own start-up
    for (int round = 0; round < rounds; ++round) {
        // The two programs alternate within each round, so drift during the session affects both
        // alike.
        for (int p = 0; p < 2; ++p) {
            Sample sample = Measure(programs[p]);
            // One missing window ends the whole run with status 1 and prints no summary.
            if (sample.milliseconds < 0) {
                std::printf("%s: no window\n", names[p]);
                return 1;
            }
            times[p].push_back(sample.milliseconds);
            cpu[p].push_back(sample.cpuMilliseconds);
            peaks[p].push_back(sample.peakMegabytes);
        }
    }
    // min_element and max_element have data, because rounds is at least 1 and every completed
    // round pushed one sample per program.
    for (int p = 0; p < 2; ++p)
        std::printf("%-12s start to visible window: median %7.1f ms (min %7.1f, max %7.1f), process CPU %7.1f ms; "
                    "peak working set %.1f MB\n",
                    names[p], Median(times[p]), *std::min_element(times[p].begin(), times[p].end()),
                    *std::max_element(times[p].begin(), times[p].end()), Median(cpu[p]), Median(peaks[p]));
    // A ratio above 1 means Jorvane.exe took longer than the bare program.
    std::printf("ratio Jorvane / bare: %.2f wall, %.2f CPU, over %d rounds\n", Median(times[0]) / Median(times[1]),
                Median(cpu[0]) / Median(cpu[1]), rounds);
    return 0;
}
