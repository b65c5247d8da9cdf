#include "app/single_instance.h"

#include "win/owned.h"

namespace app {

namespace {

// The running copy's main window, for a later start to find: a shared block of the session that
// holds the window's handle (32 significant bits, so an i686 and an x86-64 copy read each other's)
// and the copy's process id, which tells a handle since reused by another window.
constexpr wchar_t kMainWindowBlockName[] = L"Local\\Jorvane.MainWindow";
struct MainWindowBlock {
    LONG window;
    LONG process;
};

HANDLE runningMark = nullptr;
HANDLE mainWindowBlock = nullptr;
MainWindowBlock* published = nullptr;

// How long a second start waits for the first copy to show its window (it may be starting too).
constexpr DWORD kWaitForWindowMs = 15000;
constexpr DWORD kPollMs = 100;

struct ProcessWindow {
    DWORD process;
    HWND found;
};

// The topmost visible window of a process that takes input: the main window, or the window above
// it that has it disabled (the about window, a message box), or the player while the main window
// is hidden.
BOOL CALLBACK TakeTopWindow(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<ProcessWindow*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->process || !IsWindowVisible(window) || !IsWindowEnabled(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND TopWindowOf(DWORD process)
{
    ProcessWindow search{process, nullptr};
    EnumWindows(&TakeTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The main window the running copy published, or nullptr while there is none (yet).
HWND PublishedMainWindow()
{
    const jv::KernelHandle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, kMainWindowBlockName));
    if (!mapping)
        return nullptr;
    HWND window = nullptr;
    DWORD process = 0;
    if (auto* block =
            static_cast<MainWindowBlock*>(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, sizeof(MainWindowBlock)))) {
        // A read-only view: plain aligned reads, each whole.
        window = static_cast<HWND>(LongToHandle(*static_cast<volatile LONG*>(&block->window)));
        process = DWORD(*static_cast<volatile LONG*>(&block->process));
        UnmapViewOfFile(block);
    }
    DWORD owner = 0;
    return window && GetWindowThreadProcessId(window, &owner) && owner == process ? window : nullptr;
}

// Restores the running copy's main window if minimised and puts its top window in front. This start
// came from the user, so it may hand the foreground on; the running copy may too.
bool BringToFront(HWND main)
{
    DWORD process = 0;
    if (!GetWindowThreadProcessId(main, &process))
        return false;
    AllowSetForegroundWindow(process);
    // Asynchronous: a copy that does not answer never holds this start up.
    if (IsIconic(main))
        ShowWindowAsync(main, SW_RESTORE);
    HWND target = IsWindowVisible(main) && IsWindowEnabled(main) ? main : TopWindowOf(process);
    SetForegroundWindow(target ? target : main);
    return true;
}

// The mark made by this process, held by another copy, or held by a copy of another account.
enum class Mark { Made, Held, Foreign };

Mark CreateMark()
{
    SetLastError(ERROR_SUCCESS);
    jv::KernelHandle mark(CreateMutexW(nullptr, FALSE, kRunningMutexName));
    if (!mark)
        return GetLastError() == ERROR_ACCESS_DENIED ? Mark::Foreign : Mark::Made;
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return Mark::Held;
    runningMark = mark.Release();
    return Mark::Made;
}

void MakeMainWindowBlock()
{
    mainWindowBlock = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(MainWindowBlock),
                                         kMainWindowBlockName);
    if (mainWindowBlock) {
        published = static_cast<MainWindowBlock*>(
            MapViewOfFile(mainWindowBlock, FILE_MAP_WRITE, 0, 0, sizeof(MainWindowBlock)));
    }
}

}  // namespace

bool TakeRunningMark()
{
    for (DWORD waited = 0;; waited += kPollMs) {
        switch (CreateMark()) {
        case Mark::Made:
            MakeMainWindowBlock();
            return true;
        case Mark::Foreign:
            return true;
        case Mark::Held:
            break;
        }
        // The other copy may still be starting, or ending: wait for its window, or for its mark to
        // go (then this start runs as the one copy).
        if (HWND main = PublishedMainWindow(); main && BringToFront(main))
            return false;
        if (waited >= kWaitForWindowMs)
            return false;
        Sleep(kPollMs);
    }
}

void PublishMainWindow(HWND window)
{
    if (!published)
        return;
    InterlockedExchange(&published->process, LONG(GetCurrentProcessId()));
    InterlockedExchange(&published->window, HandleToLong(window));
}

}  // namespace app
