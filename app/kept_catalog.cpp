// The kept file: a head of four lines, then the document's bytes.
//
//   JorvaneKeptCatalog 1\n
//   <the URL it was loaded from>\n
//   <when it was kept: FILETIME, UTC, decimal>\n
//   <the answer's ETag, or nothing>\n
//   <the answer's Last-Modified, or nothing>\n
//   <the document's length in bytes, decimal>\n
//   <the document>
//
// Anything else (another head, a length the rest does not match, a document past the download's
// cap or without a category index) is no kept catalog; the next load that succeeds replaces it.
//
// Each keep writes "catalog.kept.<thread id>.tmp" first. A program that ends while one is being
// written leaves it behind (up to the download's cap); the next keep removes such files first.
// One this program is writing is never among them (keeps take turns), nor is one another copy of
// the program is writing: that one is open without sharing, and cannot be deleted.
#include "app/kept_catalog.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

#include "catalog/catalog_reader.h"
#include "net/http.h"
#include "text/text.h"
#include "win/guard.h"
#include "win/owned.h"

namespace app {

std::wstring keptCatalogFolder;
bool (*keptCatalogWriteHook)() = nullptr;

namespace {

constexpr char kMagic[] = "JorvaneKeptCatalog 1";
constexpr wchar_t kFileName[] = L"catalog.kept";
// The head holds a URL; one past this is no head of ours.
constexpr std::size_t kMaxHeadBytes = 8192;

// The folder, made if missing; empty when there is none to be had.
std::wstring Folder(bool make)
{
    std::wstring folder = keptCatalogFolder;
    if (folder.empty()) {
        wchar_t base[MAX_PATH];
        const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return {};
        folder = std::wstring(base, length);
        if (folder.back() != L'\\')
            folder += L'\\';
        folder += L"Jorvane\\";
    }
    if (make && !CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return {};
    return folder;
}

bool WriteAll(HANDLE file, const char* bytes, std::size_t count)
{
    constexpr std::size_t kBlock = 1 << 20;
    while (count > 0) {
        if (keptCatalogWriteHook && !keptCatalogWriteHook()) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        const DWORD chunk = DWORD(count < kBlock ? count : kBlock);
        DWORD written = 0;
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written != chunk)
            return false;
        bytes += chunk;
        count -= chunk;
    }
    return true;
}

// "catalog.kept.<digits>.tmp"
bool IsTemporaryName(std::wstring_view name)
{
    const std::wstring_view head = L"catalog.kept.", tail = L".tmp";
    if (name.size() <= head.size() + tail.size() || name.substr(0, head.size()) != head ||
        name.substr(name.size() - tail.size()) != tail)
        return false;
    const std::wstring_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    return std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

void RemoveLeftTemporaries(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + kFileName + L".*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTemporaryName(found.cFileName))
            DeleteFileW((folder + found.cFileName).c_str());  // fails for one still open: it stays
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Keeps take turns: one removing the temporaries left behind never meets another's own between
// writing it and moving it into place.
SRWLOCK keeping = SRWLOCK_INIT;

struct ExclusiveLock {
    explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock_); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    SRWLOCK& lock_;
};

bool Keep(const std::string& url, std::string_view text, const std::string& etag, const std::string& lastModified)
{
    if (text.size() > kMaxResponseBytes || !HasCategoryIndex(text))
        return false;
    for (const std::string* line : {&url, &etag, &lastModified}) {
        if (line->find('\n') != std::string::npos)
            return false;
    }
    const std::wstring folder = Folder(true);
    if (folder.empty())
        return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t time = (std::uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const std::string head = std::string(kMagic) + "\n" + url + "\n" + std::to_string(time) + "\n" + etag + "\n" +
                             lastModified + "\n" + std::to_string(text.size()) + "\n";
    if (head.size() > kMaxHeadBytes)
        return false;

    // A temporary name of this thread's own: two loads may finish at once.
    const std::wstring kept = folder + kFileName;
    const std::wstring temporary = kept + L"." + std::to_wstring(GetCurrentThreadId()) + L".tmp";
    ExclusiveLock turn(keeping);
    RemoveLeftTemporaries(folder);
    bool written = false;
    {
        jv::KernelHandle file = jv::HoldFile(
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return false;
        written = WriteAll(file.Get(), head.data(), head.size()) && WriteAll(file.Get(), text.data(), text.size()) &&
                  FlushFileBuffers(file.Get());
    }
    if (written && MoveFileExW(temporary.c_str(), kept.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temporary.c_str());
    return false;
}

// The next line of the head, without its "\n"; false when there is none within the head.
bool NextLine(const std::string& bytes, std::size_t& at, std::string& line)
{
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos || end > kMaxHeadBytes)
        return false;
    line = bytes.substr(at, end - at);
    at = end + 1;
    return true;
}

bool ParseDecimal(const std::string& digits, std::uint64_t& number)
{
    if (digits.empty() || digits.size() > 20)
        return false;
    number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + unsigned(c - '0');
    }
    return true;
}

std::string LocalTimeText(std::uint64_t time)
{
    FILETIME utc{DWORD(time), DWORD(time >> 32)}, local;
    SYSTEMTIME parts;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &parts))
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", parts.wYear, parts.wMonth, parts.wDay, parts.wHour,
                  parts.wMinute);
    return text;
}

bool Read(const std::string& url, KeptCatalog& kept)
{
    const std::wstring folder = Folder(false);
    if (folder.empty())
        return false;
    jv::KernelHandle file =
        jv::HoldFile(CreateFileW((folder + kFileName).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
        std::uint64_t(size.QuadPart) > kMaxResponseBytes + kMaxHeadBytes)
        return false;
    std::string bytes(std::size_t(size.QuadPart), '\0');
    DWORD got = 0;
    if (!ReadFile(file.Get(), bytes.data(), DWORD(bytes.size()), &got, nullptr) || got != bytes.size())
        return false;

    std::size_t at = 0;
    std::string magic, from, timeText, lengthText;
    std::uint64_t time = 0, length = 0;
    if (!NextLine(bytes, at, magic) || magic != kMagic || !NextLine(bytes, at, from) || from != url ||
        !NextLine(bytes, at, timeText) || !ParseDecimal(timeText, time) || !NextLine(bytes, at, kept.etag) ||
        !NextLine(bytes, at, kept.lastModified) || !NextLine(bytes, at, lengthText) ||
        !ParseDecimal(lengthText, length) || length != bytes.size() - at || length > kMaxResponseBytes)
        return false;
    std::string text = BytesToText(bytes.data() + at, std::size_t(length));
    if (text.size() != length || !HasCategoryIndex(text))
        return false;  // a zero byte: written by no load of ours
    kept.saved = LocalTimeText(time);
    if (kept.saved.empty())
        return false;
    kept.text = std::move(text);
    return true;
}

}  // namespace

bool KeepCatalog(const std::string& url, std::string_view text, const std::string& etag,
                 const std::string& lastModified) noexcept
{
    return jv::NoThrow([&] { return Keep(url, text, etag, lastModified); }, false);
}

bool ReadKeptCatalog(const std::string& url, KeptCatalog& kept) noexcept
{
    return jv::NoThrow([&] { return Read(url, kept); }, false);
}

}  // namespace app
