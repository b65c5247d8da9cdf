// The search box: every change of its text lists, from every section of the catalog, the entries
// that contain the text; getting the focus empties it, which lists everything.
//
// The sections depend on the catalog alone (the keyword is never part of a pattern), so the
// regular-expression engine takes them out once per catalog text; each keystroke then only tests
// the entry pieces for the keyword, byte for byte, and hands the list the pieces that hold it,
// whose rows the list makes when it draws them. Keystrokes already waiting for the box when its
// text changes are left to run the search themselves: a burst typed while a search ran costs one
// search, for the text the box ends with.
#include "app/keyword_search.h"

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/tutorial_list.h"
#include "catalog/catalog_reader.h"
#include "pattern/batch_text_between.h"
#include "pattern/regex_object.h"
#include "text/text.h"
#include "ui/form.h"
#include "ui/report_rows.h"
#include "win/guard.h"

namespace app {

namespace {

// The sections of one catalog text, as the engine named took them out, and their entry pieces in
// catalog order. Immutable once made: a search, and the list showing its rows, share it, so a
// catalog replaced meanwhile leaves it whole for as long as either still uses it.
struct SearchIndex {
    std::string catalog;  // the text the sections were taken from
    std::wstring engine;  // the ProgID of the component that took them out
    TextArray sections;
    std::vector<std::string_view> pieces;  // into sections: every entry piece after a section's first "("
};

// The index of the catalog text last searched.
std::shared_ptr<const SearchIndex> lastIndex;
int searchRuns = 0;

// The index for this catalog text: the last one while the text (and the engine) is the same, or a
// new one. Comparing the text whole is what makes the index follow CatalogText however it is
// replaced; it costs one pass over the text, as much as the search itself.
std::shared_ptr<const SearchIndex> IndexFor(const std::string& catalog)
{
    const std::wstring_view engine = jv::pattern::RegexComponentProgId();
    if (lastIndex && lastIndex->engine == engine && lastIndex->catalog == catalog)
        return lastIndex;
    lastIndex.reset();  // the old sections go before the new ones are made
    auto index = std::make_shared<SearchIndex>();
    index->catalog = catalog;
    index->engine = engine;
    BatchTextBetween(index->catalog, ">", "<", index->sections);
    for (const std::string& section : index->sections) {
        for (const std::string_view piece : EntryPieces(section))
            index->pieces.push_back(piece);
    }
    lastIndex = index;
    return index;
}

void RunSearch(ui::Form& mainWindow)
{
    ++searchRuns;
    const std::string keyword = mainWindow.Text(main_controls::kSearchBox);
    std::shared_ptr<const SearchIndex> index = IndexFor(CatalogText);
    std::vector<std::string_view> found;
    for (const std::string_view piece : index->pieces) {
        if (FindText(piece, keyword) != -1)
            found.push_back(piece);
    }
    ui::ReportRows list(mainWindow.Find(main_controls::kTutorialList));
    list.Show(TutorialRows(std::move(index), std::move(found)));
}

// A key press or a character already queued for the box: typing goes on, and its own text change
// will search. Key releases are not counted (the release of the key just typed is usually there).
// Only input and posted messages are looked at, so nothing is dispatched meanwhile.
bool KeystrokeQueued(HWND box)
{
    MSG message;
    constexpr UINT kLook = PM_NOREMOVE | PM_NOYIELD | PM_QS_INPUT | PM_QS_POSTMESSAGE;
    return PeekMessageW(&message, box, WM_KEYDOWN, WM_KEYDOWN, kLook) ||
           PeekMessageW(&message, box, WM_CHAR, WM_CHAR, kLook);
}

// A search left to a queued keystroke that does not change the text (an arrow key, say) still
// runs: a timer message comes only once the queue holds no input.
constexpr UINT_PTR kOwedSearch = 0x4A53;

void CALLBACK RunOwedSearch(HWND box, UINT, UINT_PTR id, DWORD)
{
    KillTimer(box, id);
    jv::Guarded([] {
        if (ui::Form* mainWindow = ui::FindOpenForm(kMainWindow))
            RunSearch(*mainWindow);
        return LRESULT{0};
    });
}

}  // namespace

void SearchTextChanged(ui::Form& mainWindow)
{
    HWND box = mainWindow.Find(main_controls::kSearchBox);
    if (KeystrokeQueued(box)) {
        SetTimer(box, kOwedSearch, USER_TIMER_MINIMUM, &RunOwedSearch);
        return;
    }
    KillTimer(box, kOwedSearch);
    RunSearch(mainWindow);
}

void SearchGotFocus(ui::Form& mainWindow)
{
    mainWindow.SetText(main_controls::kSearchBox, "");
}

void ReleaseKeywordSearch()
{
    lastIndex.reset();
}

int KeywordSearchRuns()
{
    return searchRuns;
}

}  // namespace app
