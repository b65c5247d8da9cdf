// What the publisher tools need of the system: their arguments and file names as UTF-8 (on
// Windows from the wide command line, so Chinese file names work whatever the system's code
// page), whole files, and output that a Windows console shows as UTF-8. Plain C stdio, without
// iostreams or std::filesystem, which would triple the size of the tools' .exe files.
#pragma once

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
bool WriteWholeFile(const std::string& path, std::string_view bytes);

// Text to standard output or standard error.
void PrintOut(std::string_view text);
void PrintError(std::string_view text);

// A text for a message: in double quotes, with line breaks and tabs made visible.
std::string Quoted(std::string_view text);
