// The last catalog that loaded, kept in the user's local application data folder
// (%LOCALAPPDATA%\Jorvane\) so the tree can show it when the server cannot be reached.
#pragma once

#include <string>
#include <string_view>

namespace app {

struct KeptCatalog {
    std::string text;                // the document as the readers take it (code page 936, no zero byte)
    std::string saved;               // when it was kept, local time, "YYYY-MM-DD HH:MM"
    std::string etag, lastModified;  // the validators its answer carried; empty when none
};

// The folder the kept catalog lives in, with a trailing backslash; empty: the user's local
// application data folder followed by "Jorvane\". Tests point it at a folder of their own; the
// program never changes it.
extern std::wstring keptCatalogFolder;
// Called before each block of the kept file is written; false fails that write as a full disk
// would. Tests set it; the program never does.
extern bool (*keptCatalogWriteHook)();

// Keeps text, with its answer's validators, as the catalog loaded from url: written to a temporary file, flushed, then moved
// over the kept file, so a failure at any point leaves the previous kept copy whole; temporaries an
// earlier run left behind are removed first. False when it could not be kept. Any thread.
bool KeepCatalog(const std::string& url, std::string_view text, const std::string& etag,
                 const std::string& lastModified) noexcept;
// The kept catalog of url, read back through the same checks as a download (capped, a category
// index); false when there is none, or it is damaged, cut short, or from another server.
bool ReadKeptCatalog(const std::string& url, KeptCatalog& kept) noexcept;

}  // namespace app
