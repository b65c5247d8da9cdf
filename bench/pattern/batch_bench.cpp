// Times BatchTextBetween(catalog, ">", "<"), the extraction the keyword search runs on every
// keystroke, over generated catalogs, with its parts (component creation and Execute, the
// per-match reads) and a plain scan of the same bytes as the floor.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/dispatch.h"
#include "pattern/batch_text_between.h"
#include "pattern/regex_object.h"

namespace {

namespace automation = jv::automation;
using Clock = std::chrono::steady_clock;

// A catalog shaped like the served one: an HTML head, the category index, one line per section
// ("<name>entries<br>"), the two special sections and one play-address record per entry.
std::string MakeCatalog(int entries, int perSection)
{
    // The index opens with four fixed items before the generated categories and is closed with
    // "*]" after them.
    std::string text =
        "<html><head><title>Jorvane 教程目录</title></head><body>\r\n[*新手必看*|最新添加|热门推荐|*基础*|";
    // Sections are rounded up: 1000 entries at 10 per section give 100, 1005 give 101, the last
    // one short because the entry loop below stops at entries.
    const int sections = (entries + perSection - 1) / perSection;
    for (int s = 0; s < sections; ++s) {
        text += "分类";
        text += std::to_string(s);
        text += "|";
    }
    text += "*]\r\n";
    int code = 0;
    for (int s = 0; s < sections; ++s) {
        text += "<分类";
        text += std::to_string(s);
        text += ">";
        for (int i = 0; i < perSection && code < entries; ++i, ++code) {
            text += "(";
            text += std::to_string(1000 + code);
            text += ")_图层蒙版与调色第";
            text += std::to_string(code);
            // Codes divisible by 3 get the contributed mark "&", the rest the official "$": codes
            // 0, 3 and 6 are contributed.
            text += code % 3 ? "课$" : "课&";
        }
        // The "<br>" closes the body at its "<", so a section's entries form one ">...<" match.
        text += "<br>\r\n";
    }
    // Each special list holds one entry between two of its markers, reusing codes 1000 and 1001.
    text += "=最新资源=(1000)_图层蒙版与调色第0课$=最新资源=\r\n=热门推荐=(1001)_图层蒙版与调色第1课$=热门推荐=\r\n";
    for (int c = 0; c < entries; ++c) {
        const std::string number = std::to_string(1000 + c);
        text += "_";
        text += number;
        text += "_http://127.0.0.1:8080/movies/";
        text += number;
        text += ".swf\\\r\n";
    }
    text += "</body></html>\r\n";
    return text;
}

// Best of `rounds` runs, in milliseconds.
double Best(int rounds, const std::function<void()>& work)
{
    // Starts above any real time so the first run always replaces it; zero rounds return 1e300.
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

void Measure(int entries, int perSection)
{
    const std::string catalog = MakeCatalog(entries, perSection);
    TextArray sections;
    int count = 0;
    // Fewer rounds for the largest catalog, whose single runs take longest.
    const int rounds = entries >= 50000 ? 3 : 5;

    // count keeps the last round's result, printed as the items column.
    const double batch = Best(rounds, [&] { count = BatchTextBetween(catalog, ">", "<", sections); });

    int matches = 0;
    const double run = Best(rounds, [&] {
        // The object is made inside the timed work, so run covers component creation as well as
        // Execute.
        RegexObject regex;
        regex.Run(">(.*?)<", catalog);
        matches = regex.MatchCount();
    });

    // Run once outside any timing so reads measures only the per-match reads; matches was set by
    // the run above.
    RegexObject regex;
    regex.Run(">(.*?)<", catalog);
    std::size_t bytes = 0;
    const double reads = Best(rounds, [&] {
        for (int i = 1; i <= matches; ++i)
            bytes += regex.SubMatchText(i, 1).size();
    });

    // The floor: one pass over every byte, looking for a keyword that is not there.
    std::size_t found = 0;
    // Adding find's result (npos on a miss) keeps the pass from being dropped as unused.
    const double scan = Best(rounds, [&] { found += std::string_view(catalog).find("不存在的关键字"); });

    // Microseconds per match are the reads time times 1000 over matches, 0 when there are none so
    // nothing divides by zero.
    std::printf("%7d %4d %8.2f %7d %10.2f %10.2f %10.2f %10.3f %10.2f\n", entries, perSection,
                catalog.size() / 1048576.0, count, batch, run, reads, scan, matches ? reads * 1000.0 / matches : 0.0);
    std::fflush(stdout);
    (void)found;
    (void)bytes;
}

// The cost of one by-name lookup against one Invoke with a known identifier, on a matches
// collection, to show what looking identifiers up once saves.
void MeasureLookup()
{
    // The automation calls below need COM on this thread; CoUninitialize at the end balances this
    // call.
    CoInitialize(nullptr);
    {
        // The inner block releases regex, matches and the variants before CoUninitialize runs.
        jv::ComPtr<IDispatch> regex = automation::CreateObject(L"VBScript.RegExp");
        automation::Member pattern{L"Pattern"}, global{L"Global"}, execute{L"Execute"};
        automation::PutProperty(regex.Get(), pattern, automation::Variant::Text("a"));
        // With Global set, pattern "a" over 1000 'a' makes Execute return one match per 'a', so
        // index 5 below exists.
        automation::PutProperty(regex.Get(), global, automation::Variant::Bool(true));
        automation::Variant result;
        const automation::Variant subject = automation::Variant::Text(std::string(1000, 'a'));
        automation::CallMethod(regex.Get(), execute, &result, {&subject});
        const jv::ComPtr<IDispatch> matches = automation::VariantToObject(result.Get());
        constexpr int kCalls = 100000;
        const double lookups = Best(3, [&] {
            for (int i = 0; i < kCalls; ++i) {
                // A fresh Member each iteration, so every Resolve pays a by-name lookup.
                automation::Member item{L"Item"};
                DISPID id;
                item.Resolve(matches.Get(), id);
            }
        });
        // One Member reused for every call: the known-identifier side of the comparison.
        automation::Member item{L"Item"};
        const automation::Variant index = automation::Variant::Int(5);
        const double invokes = Best(3, [&] {
            for (int i = 0; i < kCalls; ++i) {
                automation::Variant match;
                automation::GetProperty(matches.Get(), item, &match, {&index});
            }
        });
        // Per-call microseconds are the best run's milliseconds times 1000 over the call count.
        std::printf("\nGetIDsOfNames(\"Item\"): %.3f us per call; Invoke \"Item\" with a known identifier: %.3f us\n",
                    lookups * 1000.0 / kCalls, invokes * 1000.0 / kCalls);
    }
    CoUninitialize();
}

// Where Execute spends its time: the same catalog under other options and patterns.
void MeasureEngine(int entries, int perSection)
{
    const std::string catalog = MakeCatalog(entries, perSection);
    struct Variant {
        const char* what;
        const char* pattern;
        bool caseSensitive;
    };
    // Each pair changes one thing: case folding on the search's pattern, the lazy capture against
    // a bare ">", and a literal that never matches for the cost of the pass alone.
    const Variant variants[] = {{"\">(.*?)<\", ignoring case (the search)", ">(.*?)<", false},
                                {"\">(.*?)<\", case-sensitive", ">(.*?)<", true},
                                {"\">\" only, ignoring case", ">", false},
                                {"a literal that never occurs, ignoring case", "qqq", false},
                                {"a literal that never occurs, case-sensitive", "qqq", true}};
    std::printf("\nRun (create + Execute) over %d entries, %d per section:\n", entries, perSection);
    for (const Variant& v : variants) {
        const double ms = Best(3, [&] {
            RegexObject regex;
            regex.Run(v.pattern, catalog, v.caseSensitive);
        });
        std::printf("  %-48s %8.2f ms\n", v.what, ms);
    }
}

// The cost a call pays whatever the text: COM start, component creation, COM end.
void MeasureFixedCost()
{
    TextArray sections;
    constexpr int kCalls = 200;
    // The empty text leaves only the fixed cost; in this loop the thread has no COM of its own.
    const double alone = Best(3, [&] {
        for (int i = 0; i < kCalls; ++i)
            BatchTextBetween("", ">", "<", sections);
    });
    // The second loop runs while this thread keeps COM initialised, the other side of the printed
    // comparison.
    CoInitialize(nullptr);
    const double held = Best(3, [&] {
        for (int i = 0; i < kCalls; ++i)
            BatchTextBetween("", ">", "<", sections);
    });
    CoUninitialize();
    std::printf("\nOne call over the empty text: %.3f ms on a thread without COM, %.3f ms when the caller "
                "keeps COM initialised\n",
                alone / kCalls, held / kCalls);
}

}  // namespace

int main()
{
    std::printf("BatchTextBetween(catalog, \">\", \"<\"), best of several runs, times in ms\n");
    std::printf("%7s %4s %8s %7s %10s %10s %10s %10s %10s\n", "entries", "/sec", "MiB", "items", "batch", "run",
                "reads", "floor", "us/match");
    // One entry per section gives as many sections as entries, so the same entry count yields more
    // ">...<" matches than at ten per section.
    for (int perSection : {10, 1}) {
        for (int entries : {1000, 10000, 50000})
            Measure(entries, perSection);
    }
    MeasureLookup();
    MeasureFixedCost();
    MeasureEngine(10000, 10);
    std::printf("\nbatch: the whole call; run: create the component and Execute; reads: MatchCount and\n"
                "SubMatchText(i, 1) for every match; floor: one string_view::find pass (memchr/memcmp).\n");
    return 0;
}
