/*
 * Test helpers that drive the program's real windows from the test thread. ShellRecorder and
 * KeyWatch publish themselves through file-level pointers that free callbacks (shell replacements,
 * keyboard hook) write into, so each pointer serves one live object at a time and is cleared on
 * destruction. RunSoon keeps its actions in a map keyed by timer id, which Fire looks up. TypeKeys
 * creates a KeyWatch before sending keys, then pumps messages until the expected number of
 * releases has been counted.
 */
#include "tests/app/app_test_support.h"

#include <map>

#include "app/shell_services.h"
#include "app/startup.h"
#include "text/code_page.h"
#include "ui/runtime.h"

namespace apptest {

namespace {

// Set by the ShellRecorder constructor and cleared by its destructor; the Record functions below
// dereference it unchecked.
ShellRecorder* recorder = nullptr;

void RecordUrl(const std::string& url)
{
    recorder->urls.push_back(url);
}

int RecordMessage(const std::string& text, const std::string& title, unsigned flags)
{
    recorder->messages.push_back({text, title, flags});
    return recorder->answer;
}

void RecordEnd(int code)
{
    recorder->endCodes.push_back(code);
}

std::map<UINT_PTR, std::function<void()>>& Pending()
{
    static std::map<UINT_PTR, std::function<void()>> pending;
    return pending;
}

// The timer is killed first so each action runs once, and the entry is extracted before the call
// so the action may itself call RunSoon; an unknown id yields an empty node and nothing runs.
void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    auto node = Pending().extract(id);
    if (!node.empty())
        node.mapped()();
}

}  // namespace

namespace {

// Depth-first, pre-order: the item itself, then its whole subtree, then its next sibling. Texts
// longer than 255 units are cut by the buffer before comparison.
HTREEITEM FindTreeNodeFrom(HWND tree, HTREEITEM item, const std::string& text)
{
    for (; item; item = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)))) {
        wchar_t buffer[256] = {};
        TVITEMW info{.mask = TVIF_TEXT, .hItem = item, .pszText = buffer, .cchTextMax = 256};
        SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(&info));
        if (jv::Narrow(buffer) == text)
            return item;
        HTREEITEM child = HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(item)));
        if (HTREEITEM found = FindTreeNodeFrom(tree, child, text))
            return found;
    }
    return nullptr;
}

}  // namespace

HTREEITEM FindTreeNode(HWND tree, const std::string& text)
{
    return FindTreeNodeFrom(tree, HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), text);
}

COLORREF Pixel(HWND window, int x, int y)
{
    UpdateWindow(window);
    HDC dc = GetDC(window);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

std::vector<COLORREF> Snapshot(HWND window)
{
    UpdateWindow(window);
    RECT rect;
    GetClientRect(window, &rect);
    const int width = rect.right, height = rect.bottom;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height makes the DIB top-down, so pixels[0] is the top-left corner, matching
    // the row order Snapshot returns.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    std::vector<COLORREF> pixels(size_t(width) * size_t(height));
    const auto* source = static_cast<const DWORD*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i)  // BGRA in memory, 0x00BBGGRR as a COLORREF
        pixels[i] = RGB(GetRValue(source[i] >> 16), GetGValue(source[i]), GetRValue(source[i]));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixels;
}

ShellRecorder::ShellRecorder()
    : openUrl_(app::openUrlImpl, &RecordUrl), messageBox_(app::messageBoxImpl, &RecordMessage),
      endProgram_(app::endProgramImpl, &RecordEnd)
{
    recorder = this;
}

ShellRecorder::~ShellRecorder()
{
    recorder = nullptr;
}

namespace {

KeyWatch* watch = nullptr;

LRESULT CALLBACK CountKey(int code, WPARAM wParam, LPARAM lParam)
{
    // Bit 31 is the transition state (set on release) and bit 30 the previous state (set while
    // held); releases also have bit 30 set, so bit 31 must be tested first.
    if (code == HC_ACTION && watch && (!watch->only || wParam == watch->only)) {
        if (lParam & (LPARAM(1) << 31))
            ++watch->releases;
        else if (lParam & (LPARAM(1) << 30))
            ++watch->repeats;
        else
            ++watch->presses;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

KeyWatch::KeyWatch() : hook_(SetWindowsHookExW(WH_KEYBOARD, &CountKey, nullptr, GetCurrentThreadId()))
{
    watch = this;
}

KeyWatch::~KeyWatch()
{
    if (hook_)
        UnhookWindowsHookEx(hook_);
    watch = nullptr;
}

bool TypeKeys(const std::wstring& keys, int milliseconds)
{
    // A release for every key of every chord.
    int expected = 0;
    // Counts runs of characters other than space and plus: L"shift+Tab Return" gives 3.
    bool inName = false;
    for (wchar_t c : keys) {
        const bool nameChar = c != L' ' && c != L'+';
        expected += nameChar && !inName;
        inName = nameChar;
    }
    // Installed before xdotool runs so no release can arrive unhooked.
    KeyWatch seen;
    Xdotool(L"key " + keys);
    const bool arrived = testsupport::PumpUntil([&] { return seen.releases >= expected; }, milliseconds);
    // Handles whatever the final key caused to be queued.
    testsupport::Pump(0);
    return arrived;
}

void RunSoon(int delayMilliseconds, std::function<void()> action)
{
    UINT_PTR id = SetTimer(nullptr, 0, UINT(delayMilliseconds), &Fire);
    Pending()[id] = std::move(action);
}

bool WaitForQueuedArrival(int milliseconds)
{
    static const UINT arrived = RegisterWindowMessageW(L"JorvaneCatalogArrived");
    // Comparing the signed difference keeps the deadline correct across a GetTickCount wraparound.
    const DWORD end = GetTickCount() + DWORD(milliseconds);
    MSG message;
    while (!PeekMessageW(&message, nullptr, arrived, arrived, PM_NOREMOVE)) {
        if (int(end - GetTickCount()) <= 0)
            return false;
        // With no handles this just sleeps up to 10 ms or until a message is posted, leaving the
        // queue untouched.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
    }
    return true;
}

}  // namespace apptest
