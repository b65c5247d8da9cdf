// The real program with a start-up trace: runs the program's own entry with a trace sink
// installed and, when the program ends, writes one line per trace point to REPORT_FILE:
// milliseconds since the process was created, then the step and its detail.
//   usage: bench.app.startup_trace_child.exe REPORT_FILE
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/startup.h"
#include "ui/trace.h"

namespace {

struct Mark {
    LONGLONG counter;
    const char* step;
    std::string detail;  // a copy: a control's name does not outlive its form
};

std::vector<Mark> marks;

void Record(const char* step, const char* detail)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    marks.push_back({now.QuadPart, step, detail ? detail : ""});
}

// Milliseconds from the process's creation to the counter value `at`.
double SinceCreation(LONGLONG at)
{
    using Precise = void(WINAPI*)(FILETIME*);
    static auto precise = reinterpret_cast<Precise>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    LARGE_INTEGER counter, frequency;
    if (precise)
        precise(&now);
    else
        GetSystemTimeAsFileTime(&now);
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    auto ticks = [](FILETIME t) { return LONGLONG((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime); };
    double nowMs = double(ticks(now) - ticks(created)) / 10000.0;
    return nowMs - double(counter.QuadPart - at) * 1000.0 / double(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    marks.reserve(256);
    Record("entry", nullptr);
    ui::traceSink = &Record;
    int code = app::ProgramEntry();
    if (FILE* file = _wfopen(argv[1], L"w")) {
        for (const Mark& mark : marks)
            std::fprintf(file, "%.3f\t%s\t%s\n", SinceCreation(mark.counter), mark.step, mark.detail.c_str());
        std::fclose(file);
    }
    return code;
}
