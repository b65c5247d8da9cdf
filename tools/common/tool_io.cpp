/*
 * Gives the tools UTF-8 arguments, file names and console output on Windows and POSIX alike, and
 * reads, sizes and replaces whole files through C stdio. Every file opened here is held in a File,
 * a unique_ptr whose deleter calls fclose, so early returns close it. WriteWholeFile is the one
 * path that writes: CreateTemporary makes an exclusive sibling file, WriteAndFlush fills it in 64
 * KiB pieces and syncs it, and a rename then puts it over the target, with any failure removing
 * the temporary file.
 */
#include "tools/common/tool_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

// Consulted only by WriteAndFlush, once before each piece and once more with the total just before
// the flush.
bool (*writeFailureHook)(std::size_t written) = nullptr;

namespace {

// unique_ptr never calls its deleter on a null pointer, so fclose only ever sees an open file.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

#ifdef _WIN32
// UTF-16 never needs more units than the UTF-8 has bytes, so a buffer of utf8.size() is enough; it
// is then cut to the count converted, or to empty when conversion fails and n is 0.
std::wstring Wide(const std::string& utf8)
{
    std::wstring wide(utf8.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), int(wide.size()));
    wide.resize(std::size_t(n > 0 ? n : 0));
    return wide;
}

// With -1 as the length the count includes the terminating zero, so n of 1 is an empty string and
// 0 a failure; both give empty text.
std::string Utf8(const wchar_t* wide)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string text(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), n, nullptr, nullptr);
    text.pop_back();  // the terminating zero
    return text;
}

File Open(const std::string& path, const wchar_t* mode)
{
    return File(_wfopen(Wide(path).c_str(), mode));
}
#else
File Open(const std::string& path, const char* mode)
{
    return File(std::fopen(path.c_str(), mode));
}
#endif

}  // namespace

// A previous_ of 0 means GetConsoleOutputCP failed, and then the code page is neither changed nor
// restored.
Utf8Console::Utf8Console()
{
#ifdef _WIN32
    previous_ = GetConsoleOutputCP();
    if (previous_ != 0)
        SetConsoleOutputCP(CP_UTF8);
#endif
}

// Both streams are flushed before the old code page comes back, so text still buffered is shown as
// UTF-8.
Utf8Console::~Utf8Console()
{
#ifdef _WIN32
    std::fflush(stdout);
    std::fflush(stderr);
    if (previous_ != 0)
        SetConsoleOutputCP(previous_);
#endif
}

// On Windows argv is ignored: the wide command line is split again and entry 0, the program, is
// skipped; if splitting fails the list is empty.
std::vector<std::string> ToolArguments(int argc, char** argv)
{
    std::vector<std::string> args;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            args.push_back(Utf8(wide[i]));
        LocalFree(wide);
    }
#else
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
#endif
    return args;
}

// Reads in 64 KiB chunks until fread returns 0; success means that stop was the end of the file,
// not a read error. bytes is cleared only once the file has opened, so a failed open leaves it as
// it was.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
#ifdef _WIN32
    const File file = Open(path, L"rb");
#else
    const File file = Open(path, "rb");
#endif
    if (!file)
        return false;
    bytes.clear();
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, n);
    return !std::ferror(file.get());
}

// Windows takes the size from the file's attributes without opening it and answers -1 for a
// directory; elsewhere the file is opened and sought to its end, so a file that cannot be opened
// gives -1.
long long WholeFileSize(const std::string& path)
{
#ifdef _WIN32
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
#else
    const File file = Open(path, "rb");
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return -1;
    return static_cast<long long>(ftello(file.get()));
#endif
}

namespace {

// The bytes into the open file, in pieces, then flushed through to the disk.
bool WriteAndFlush(std::FILE* file, std::string_view bytes)
{
    constexpr std::size_t kPiece = 1 << 16;
    for (std::size_t written = 0; written < bytes.size();) {
        if (writeFailureHook && !writeFailureHook(written))
            return false;
        const std::size_t piece = std::min(kPiece, bytes.size() - written);
        if (std::fwrite(bytes.data() + written, 1, piece, file) != piece)
            return false;
        written += piece;
    }
    // This last call with the full size lets a test fail a write after every byte is in, just
    // before the flush.
    if (writeFailureHook && !writeFailureHook(bytes.size()))
        return false;
    // fflush hands stdio's buffer to the system; the sync after it pushes the system's cache to
    // the disk, so the rename that follows never puts a file in place whose bytes are not yet
    // stored.
    if (std::fflush(file) != 0)
        return false;
#ifdef _WIN32
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

void RemoveFile(const std::string& path)
{
#ifdef _WIN32
    DeleteFileW(Wide(path).c_str());
#else
    std::remove(path.c_str());
#endif
}

// A temporary file of this write's own beside `path` (so that the rename stays within one volume
// and replaces the file in one step), created only if no file has its name: another run or thread
// writing the same output at once never shares it. Its name goes to `temporary`.
File CreateTemporary(const std::string& path, std::string& temporary)
{
    // Counts names across every call in the process; being atomic, two threads never build the
    // same suffix. With the process id it gives names such as FILE.1234-7.writing.
    static std::atomic<unsigned> written{0};
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    // Up to 100 names are tried; a name that already exists moves on to the next number, and any
    // other failure gives up at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%lu-%u.writing", process, ++written);
        temporary = path + suffix;
#ifdef _WIN32
        const HANDLE handle =
            CreateFileW(Wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            return {};
        }
        // Ownership passes from the handle to the descriptor and then to the FILE; each failure
        // frees only the stage that still owns the file, and removes the empty file.
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (descriptor == -1) {
            CloseHandle(handle);
            RemoveFile(temporary);
            return {};
        }
        File file(_fdopen(descriptor, "wb"));
        if (!file) {
            _close(descriptor);
            RemoveFile(temporary);
        }
        return file;
#else
        // O_EXCL makes creation fail when the name exists, which keeps writers running at once
        // apart; O_CLOEXEC keeps the descriptor out of child processes.
        const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor == -1) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        // A failed fdopen leaves the descriptor unowned, so it is closed here and the empty file
        // removed; file is null and the caller sees failure.
        File file(fdopen(descriptor, "wb"));
        if (!file) {
            close(descriptor);
            RemoveFile(temporary);
        }
        return file;
#endif
    }
    return {};
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view bytes)
{
    std::string temporary;
    File file = CreateTemporary(path, temporary);
    if (!file)
        return false;
    const bool written = WriteAndFlush(file.get(), bytes);
    // The FILE is released and closed here rather than by the deleter, so that a failing fclose
    // counts as a failed write.
    if (std::fclose(file.release()) != 0 || !written) {
        RemoveFile(temporary);
        return false;
    }
#ifdef _WIN32
    // Another write replacing the same file at this moment holds it for a while: a few tries.
    bool renamed = false;
    // At most 50 attempts 20 ms apart, about a second in all, retried only on access-denied or
    // sharing-violation errors; any other error stops at once.
    for (int attempt = 1;; ++attempt) {
        renamed = MoveFileExW(Wide(temporary).c_str(), Wide(path).c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (renamed || attempt == 50)
            break;
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
            break;
        Sleep(20);
    }
#else
    // POSIX rename replaces an existing target in one step.
    const bool renamed = std::rename(temporary.c_str(), path.c_str()) == 0;
#endif
    if (!renamed)
        RemoveFile(temporary);
    return renamed;
}

// No line break is added; callers end their text with one.
void PrintOut(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void PrintError(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

// Only CR, LF and tab are escaped; a double quote or backslash inside the text is copied as it is.
// Example: a, tab, b becomes "a\tb" with a visible backslash and t.
std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}
