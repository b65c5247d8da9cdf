#include "tools/common/tool_io.h"

#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

#ifdef _WIN32
std::wstring Wide(const std::string& utf8)
{
    std::wstring wide(utf8.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), int(wide.size()));
    wide.resize(std::size_t(n > 0 ? n : 0));
    return wide;
}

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

Utf8Console::Utf8Console()
{
#ifdef _WIN32
    previous_ = GetConsoleOutputCP();
    if (previous_ != 0)
        SetConsoleOutputCP(CP_UTF8);
#endif
}

Utf8Console::~Utf8Console()
{
#ifdef _WIN32
    std::fflush(stdout);
    std::fflush(stderr);
    if (previous_ != 0)
        SetConsoleOutputCP(previous_);
#endif
}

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

bool WriteWholeFile(const std::string& path, std::string_view bytes)
{
#ifdef _WIN32
    File file = Open(path, L"wb");
#else
    File file = Open(path, "wb");
#endif
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    return std::fclose(file.release()) == 0 && written;
}

void PrintOut(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void PrintError(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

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
