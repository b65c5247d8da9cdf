// The search box: every change of its text lists, from every section of the catalog, the entries
// that contain the text; getting the focus empties it, which lists everything.
//
// The sections depend on the catalog alone (the keyword is never part of a pattern), so the
// regular-expression engine takes them out once per catalog text, and their entry pieces are cut
// with them (catalog/search_index.h). That happens on a thread of its own as soon as a catalog
// arrives, beside the tree's rebuild, so the first keystroke after a load costs what the next
// ones do; a keystroke that comes before it is done waits for it. Each keystroke then only tests
// the pieces for the keyword, byte for byte, and hands the list the pieces that hold it, whose
// rows the list makes when it draws them. Keystrokes already waiting for the box when its text
// changes are left to run the search themselves: a burst typed while a search ran costs one
// search, for the text the box ends with.
#include "app/keyword_search.h"

#include <windows.h>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/globals.h"
#include "app/main_window.h"
#include "app/tutorial_list.h"
#include "catalog/search_index.h"
#include "pattern/batch_text_between.h"
#include "pattern/regex_object.h"
#include "text/text.h"
#include "ui/form.h"
#include "ui/report_rows.h"
#include "win/guard.h"
#include "win/owned.h"

namespace app {

namespace {

// The index of one catalog text, as the engine named took its sections out. Its text and engine
// never change; the index is made once, by the thread that makes it, before anyone reads it. A
// search, and the list showing its rows, share it, so a catalog replaced meanwhile leaves it whole
// for as long as either still uses it.
struct CatalogSearch {
    CatalogSearch(std::string text, std::wstring engineId) : catalog(std::move(text)), engine(std::move(engineId)) { }
    ~CatalogSearch()
    {
        if (made)
            CloseHandle(made);
    }
    CatalogSearch(const CatalogSearch&) = delete;
    CatalogSearch& operator=(const CatalogSearch&) = delete;

    bool Follows(const std::string& text) const
    {
        return engine == jv::pattern::RegexComponentProgId() && catalog == text;
    }
    // Takes the sections out with the engine and cuts their pieces; false without the memory.
    bool Make() noexcept
    {
        return jv::NoThrow(
            [&] {
                TextArray sections;
                BatchTextBetween(catalog, ">", "<", sections);
                index.emplace(std::move(sections));
                return true;
            },
            [&] {
                index.reset();
                return false;
            });
    }

    const std::string catalog;  // the text the sections were taken from
    const std::wstring engine;  // the ProgID of the component that took them out
    std::optional<SearchIndex> index;
    // Set once a thread of its own has made the index, or failed to; null when made on the spot.
    HANDLE made = nullptr;
    // keywordIndexMakingHook as it was when the thread was started.
    void (*makingHook)() = nullptr;
};

// The index of the catalog text last searched, and the one being made for the catalog that
// arrived last.
std::shared_ptr<const CatalogSearch> lastIndex;
std::shared_ptr<CatalogSearch> pending;
int searchRuns = 0;

}  // namespace

void (*keywordIndexMakingHook)() = nullptr;
void (*keywordIndexWaitHook)() = nullptr;

namespace {

DWORD WINAPI MakeIndex(void* parameter)
{
    // The thread shares the index with the UI thread and touches nothing else of the program: the
    // program may have ended its search meanwhile (ExitCleanup), and the index is then freed here.
    std::unique_ptr<std::shared_ptr<CatalogSearch>> search(static_cast<std::shared_ptr<CatalogSearch>*>(parameter));
    if ((*search)->makingHook)
        (*search)->makingHook();
    (*search)->Make();
    SetEvent((*search)->made);
    return 0;
}

// The index for this catalog text: the last one while the text (and the engine) is the same, the
// one being made for it (once made), or a new one. Comparing the text whole is what makes the index
// follow CatalogText however it is replaced; it costs a fraction of one keystroke's search.
std::shared_ptr<const CatalogSearch> IndexFor(const std::string& catalog)
{
    if (lastIndex && lastIndex->Follows(catalog))
        return lastIndex;
    std::shared_ptr<CatalogSearch> waited = std::exchange(pending, nullptr);
    lastIndex.reset();  // the old sections go before the new ones are made
    if (waited && waited->Follows(catalog)) {
        if (keywordIndexWaitHook)
            keywordIndexWaitHook();
        WaitForSingleObject(waited->made, INFINITE);
        if (waited->index) {
            lastIndex = std::move(waited);
            return lastIndex;
        }
    }
    waited.reset();
    auto index = std::make_shared<CatalogSearch>(catalog, jv::pattern::RegexComponentProgId());
    if (!index->Make())
        throw std::bad_alloc();
    lastIndex = index;
    return index;
}

void RunSearch(ui::Form& mainWindow)
{
    ++searchRuns;
    const std::string keyword = mainWindow.Text(main_controls::kSearchBox);
    std::shared_ptr<const CatalogSearch> search = IndexFor(CatalogText);
    std::vector<std::string_view> found = search->index->Find(keyword);
    ui::ReportRows list(mainWindow.Find(main_controls::kTutorialList));
    list.Show(TutorialRows(std::move(search), std::move(found)));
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

void PrepareKeywordSearch()
{
    pending.reset();
    if (CatalogText.empty() || (lastIndex && lastIndex->Follows(CatalogText)))
        return;
    // Without the memory or a thread to make it, the first keystroke makes it.
    pending = jv::NoThrow(
        []() -> std::shared_ptr<CatalogSearch> {
            auto search = std::make_shared<CatalogSearch>(CatalogText, jv::pattern::RegexComponentProgId());
            search->made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            if (!search->made)
                return nullptr;
            search->makingHook = keywordIndexMakingHook;
            auto parameter = std::make_unique<std::shared_ptr<CatalogSearch>>(search);
            const jv::KernelHandle thread(CreateThread(nullptr, 0, &MakeIndex, parameter.get(), 0, nullptr));
            if (!thread)
                return nullptr;
            // The tree the user waits for is built meanwhile; the index is for a later keystroke.
            SetThreadPriority(thread.Get(), THREAD_PRIORITY_BELOW_NORMAL);
            parameter.release();  // the thread's now; the index is waited for, not the thread
            return search;
        },
        nullptr);
}

void ReleaseKeywordSearch()
{
    lastIndex.reset();
    pending.reset();
}

int KeywordSearchRuns()
{
    return searchRuns;
}

}  // namespace app
