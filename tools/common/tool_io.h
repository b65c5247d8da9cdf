// What the publisher tools need of the system: their arguments as file paths (on Windows from the
// wide command line, so Chinese file names work whatever the system's code page), whole files,
// and a console that shows UTF-8.
#pragma once

#include <filesystem>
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

// The arguments after the program's name.
std::vector<std::filesystem::path> ToolArguments(int argc, char** argv);

// A path as UTF-8, for messages.
std::string PathText(const std::filesystem::path& path);

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);
