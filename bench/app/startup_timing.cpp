// Start-up timing: process start to a visible main window, for Jorvane.exe, for the floor (a
// program doing only the start-up work the program must do: the version GET, ATL.DLL with
// AtlAxWinInit, one window) and for a bare one-window program, alternating, in the same Wine
// session. Then the program's own trace of where its start-up time goes. Prints medians, CPU and
// peak working sets; asserts nothing.
//   usage: bench.app.startup_timing.exe [ROUNDS]
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/app/main_window_size.h"
#include "tests/support/child_process.h"

namespace {

using apptest::WindowsPath;

struct Sample {
    double milliseconds = -1;
    double cpuMilliseconds = 0;  // user + kernel time of the process until its window showed
    double peakMegabytes = 0;
};

LONGLONG Ticks(FILETIME t)
{
    return LONGLONG((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

// The CPU time of another process, as the sum over its threads: Wine answers GetProcessTimes
// for any process with the caller's own times, but it reads each thread's times from the system.
double CpuMilliseconds(DWORD process)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    LONGLONG total = 0;
    THREADENTRY32 entry{sizeof entry};
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != process)
            continue;
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (!thread)
            continue;
        FILETIME created, exited, kernel, user;
        if (GetThreadTimes(thread, &created, &exited, &kernel, &user))
            total += Ticks(kernel) + Ticks(user);
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return double(total) / 10000.0;
}

Sample Measure(const std::wstring& commandLine)
{
    Sample sample;
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    std::wstring line = commandLine;
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION info{};
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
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
        sample.cpuMilliseconds = CpuMilliseconds(info.dwProcessId);
        Sleep(300);  // let start-up settle before reading the peak
        PROCESS_MEMORY_COUNTERS counters{sizeof counters};
        if (GetProcessMemoryInfo(info.hProcess, &counters, sizeof counters))
            sample.peakMegabytes = double(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
        PostMessageW(found, WM_KEYDOWN, VK_ESCAPE, 0);
    }
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return sample;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string Utf8FromGbk(const std::string& text)
{
    if (text.empty())
        return text;
    std::wstring wide(text.size(), L'\0');
    wide.resize(size_t(MultiByteToWideChar(936, 0, text.data(), int(text.size()), wide.data(), int(wide.size()))));
    std::string out(wide.size() * 3, '\0');
    out.resize(size_t(
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), int(out.size()), nullptr, nullptr)));
    return out;
}

// Runs the traced program `rounds` times and prints each trace point's median time since the
// process was created and since the point before it.
void PrintTrace(int rounds)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring report = std::wstring(folder) + L"jv-startup-trace.txt";
    std::vector<std::string> names;
    std::vector<std::vector<double>> times;
    for (int round = 0; round < rounds; ++round) {
        DeleteFileW(report.c_str());
        Measure(L"\"" + WindowsPath(JV_TRACE_CHILD) + L"\" \"" + report + L"\"");
        std::ifstream in(report.c_str());
        std::string line;
        for (size_t i = 0; std::getline(in, line); ++i) {
            std::istringstream fields(line);
            std::string at, step, detail;
            std::getline(fields, at, '\t');
            std::getline(fields, step, '\t');
            std::getline(fields, detail);
            std::string name = detail.empty() ? step : step + " " + Utf8FromGbk(detail);
            if (i == names.size()) {
                names.push_back(name);
                times.emplace_back();
            }
            if (names[i] == name)
                times[i].push_back(std::atof(at.c_str()));
        }
    }
    std::printf("\nwhere Jorvane.exe's start-up goes (median of %d traced runs; ms since the process was created):\n",
                rounds);
    double previous = 0;
    std::map<std::string, double> byStep;
    for (size_t i = 0; i < names.size(); ++i) {
        double at = Median(times[i]);
        std::printf("  %8.1f  %+7.1f  %s\n", at, at - previous, names[i].c_str());
        byStep[names[i].substr(0, names[i].find(' '))] += at - previous;
        previous = at;
    }
    std::printf("  sums by step:");
    for (const auto& [step, total] : byStep)
        std::printf(" %s %.1f;", step.c_str(), total);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    constexpr int kPrograms = 3;
    const std::wstring programs[kPrograms] = {L"\"" + WindowsPath(JV_PROGRAM) + L"\"",
                                              L"\"" + WindowsPath(JV_FLOOR_PROGRAM) + L"\"",
                                              L"\"" + WindowsPath(JV_BARE_PROGRAM) + L"\""};
    const char* names[kPrograms] = {"Jorvane.exe", "floor", "bare window"};
    std::vector<double> times[kPrograms], cpu[kPrograms], peaks[kPrograms];
    for (const std::wstring& program : programs)
        Measure(program);  // warm-up: file cache and Wine's own start-up
    for (int round = 0; round < rounds; ++round) {
        for (int p = 0; p < kPrograms; ++p) {
            Sample sample = Measure(programs[p]);
            if (sample.milliseconds < 0) {
                std::printf("%s: no window\n", names[p]);
                return 1;
            }
            times[p].push_back(sample.milliseconds);
            cpu[p].push_back(sample.cpuMilliseconds);
            peaks[p].push_back(sample.peakMegabytes);
        }
    }
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    std::printf("display %d DPI, %d rounds, %d-bit\n", dpi, rounds, int(sizeof(void*) * 8));
    for (int p = 0; p < kPrograms; ++p) {
        std::printf("%-12s start to visible window: median %7.1f ms (min %7.1f, max %7.1f), process CPU %7.1f ms; "
                    "peak working set %.1f MB\n",
                    names[p], Median(times[p]), *std::min_element(times[p].begin(), times[p].end()),
                    *std::max_element(times[p].begin(), times[p].end()), Median(cpu[p]), Median(peaks[p]));
    }
    std::printf("ratio Jorvane / floor: %.2f wall, %.2f CPU; Jorvane / bare: %.2f wall, %.2f CPU\n",
                Median(times[0]) / Median(times[1]), Median(cpu[0]) / Median(cpu[1]),
                Median(times[0]) / Median(times[2]), Median(cpu[0]) / Median(cpu[2]));
    PrintTrace(rounds);
    return 0;
}
