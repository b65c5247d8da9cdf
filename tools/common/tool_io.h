// What the publisher tools need of the system: their arguments and file names as UTF-8 (on
// Windows from the wide command line, so Chinese file names work whatever the system's code
// page), whole files, and output that a Windows console shows as UTF-8. Plain C stdio, without
// iostreams or std::filesystem, which would triple the size of the tools' .exe files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Shows UTF-8 output correctly on a Windows console while it lives; does nothing elsewhere.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    [[maybe_unused]] unsigned previous_ = 0;  // the console's output code page before, on Windows
};

// The arguments after the program's name, as UTF-8.
std::vector<std::string> ToolArguments(int argc, char** argv);

// Files named in UTF-8.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// The file's size in bytes, or -1 when it cannot be read.
long long WholeFileSize(const std::string& path);
// Replaces the file, or creates it, as one step: the bytes go to a temporary file of this write's
// own in the same folder (`FILE.<process>-<n>.writing`, created only where no file has the name),
// are flushed to the disk, and the temporary file is then renamed over the old one. A write that
// fails at any point leaves the old file as it was (and no temporary file behind); two writes of
// one file at once leave it wholly one of them.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

// For tests: called before each piece of a write with the bytes written so far; returning false
// makes the write fail there, as a full disk would. Null in the tools.
extern bool (*writeFailureHook)(std::size_t written);

// Text to standard output or standard error.
void PrintOut(std::string_view text);
void PrintError(std::string_view text);

// A text for a message: in double quotes, with line breaks and tabs made visible.
std::string Quoted(std::string_view text);
