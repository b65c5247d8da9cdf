// FindText and TextBetween over a catalog of about 1 MB, next to memmem over the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/catalog_generator.h"
#include "text/text.h"

namespace {

// Built on first use and shared by every benchmark: 100 categories of 150 entries, 15,000 in all.
const GeneratedCatalog& Catalog()
{
    static const GeneratedCatalog catalog = GenerateCatalog(100, 150);
    return catalog;
}

// Needles that occur nowhere: Chinese, a section marker with letters, an address with letters
// only before its first punctuation, and one starting with the catalog's most frequent byte.
const char* const kMisses[] = {"不存在的教程名", "<No Such Category>", "HTTP://NOWHERE/", "(99999)_"};

// Offset of the needle, or text.size() when it is absent, so callers test for a miss against the
// size.
std::size_t MemmemOffset(std::string_view text, std::string_view needle)
{
    const void* hit = memmem(text.data(), text.size(), needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : text.size();
}

void BM_Memmem_Miss(benchmark::State& state)
{
    const std::string& text = Catalog().text;
    // range(0) picks one of the four misses.
    const std::string_view needle = kMisses[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(MemmemOffset(text, needle));
    // Counts the whole text per iteration, since a miss reads every byte.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetLabel(std::to_string(text.size()) + " bytes");
}

void BM_FindText_Miss(benchmark::State& state)
{
    const std::string& text = Catalog().text;
    const std::string_view needle = kMisses[state.range(0)];
    // range(1), 0 or 1, runs each needle once with case kept and once folded.
    const bool ignoreCase = state.range(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindText(text, needle, {}, ignoreCase));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The last play-address record: the look-up the list makes for the catalog's last code.
void BM_Memmem_HitNearEnd(benchmark::State& state)
{
    const std::string& text = Catalog().text;
    // The record key "_" code "_" of the code written last, so the search crosses nearly the whole
    // text.
    const std::string key = "_" + Catalog().lastCode + "_";
    for (auto _ : state)
        benchmark::DoNotOptimize(MemmemOffset(text, key));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_FindText_HitNearEnd(benchmark::State& state)
{
    const std::string& text = Catalog().text;
    const std::string key = "_" + Catalog().lastCode + "_";
    for (auto _ : state)
        benchmark::DoNotOptimize(FindText(text, key, {}, true));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// memmem for the key, then memchr for the backslash: the least any look-up can do.
void BM_Memmem_BetweenNearEnd(benchmark::State& state)
{
    const std::string& text = Catalog().text;
    const std::string key = "_" + Catalog().lastCode + "_";
    for (auto _ : state) {
        // The address starts right after the key; memchr then stops at the record's closing
        // backslash.
        const std::size_t at = MemmemOffset(text, key) + key.size();
        const void* end = std::memchr(text.data() + at, '\\', text.size() - at);
        benchmark::DoNotOptimize(std::string(text.data() + at, static_cast<const char*>(end)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_TextBetween_NearEnd(benchmark::State& state)
{
    const std::string& text = Catalog().text;
    const std::string key = "_" + Catalog().lastCode + "_";
    for (auto _ : state)
        benchmark::DoNotOptimize(TextBetween(text, key, "\\"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The last category's section, whose "<" name ">" marker is made of Chinese and digits.
void BM_TextBetween_LastSection(benchmark::State& state)
{
    const std::string& text = Catalog().text;
    // The last category's "<" name ">" marker; its body runs to the next "<".
    const std::string marker = "<" + Catalog().lastCategory + ">";
    for (auto _ : state)
        benchmark::DoNotOptimize(TextBetween(text, marker, "<"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The keyword search's inner loop: one keystroke tests the keyword against every entry piece of
// every section (15,000 pieces here).
const std::vector<std::string>& EveryPiece()
{
    // Filled once by the lambda on first call; later calls and all timings reuse it.
    static const std::vector<std::string> pieces = [] {
        std::vector<std::string> out;
        const std::string& text = Catalog().text;
        // Each ">" opens a span up to the next "<"; the next search starts one byte past this ">".
        for (std::size_t open = text.find('>'); open != std::string::npos; open = text.find('>', open + 1)) {
            const std::size_t close = text.find('<', open);
            // A ">" with no "<" after it ends the collection.
            if (close == std::string::npos)
                break;
            // Split at "(", element 0 is the text before the first "(", so only elements from 1 on
            // are entry pieces.
            TextArray split = SplitText(std::string_view(text).substr(open + 1, close - open - 1), "(");
            for (std::size_t i = 1; i < split.size(); ++i)
                out.push_back(std::move(split[i]));
        }
        return out;
    }();
    return pieces;
}

// range(0) picks a keyword: Chinese, ASCII letters or digits.
const char* const kKeywords[] = {"曲线", "PS", "10999"};

void BM_Memmem_EveryPiece(benchmark::State& state)
{
    const std::string_view keyword = kKeywords[state.range(0)];
    std::size_t hits = 0;
    for (auto _ : state) {
        // Reset each iteration so the counter shows one keystroke's hits, not a running sum.
        hits = 0;
        for (const std::string& piece : EveryPiece())
            hits += MemmemOffset(piece, keyword) != piece.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["pieces"] = static_cast<double>(EveryPiece().size());
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_FindText_EveryPiece(benchmark::State& state)
{
    const std::string_view keyword = kKeywords[state.range(0)];
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        // FindText reports a miss as -1, unlike MemmemOffset, which returns the size.
        for (const std::string& piece : EveryPiece())
            hits += FindText(piece, keyword) != -1;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["pieces"] = static_cast<double>(EveryPiece().size());
    state.counters["hits"] = static_cast<double>(hits);
}

}  // namespace

// The three keywords each, for both per-piece loops.
BENCHMARK(BM_Memmem_EveryPiece)->DenseRange(0, 2);
BENCHMARK(BM_FindText_EveryPiece)->DenseRange(0, 2);
BENCHMARK(BM_Memmem_Miss)->DenseRange(0, 3);
// Four needles times two case settings: eight runs.
BENCHMARK(BM_FindText_Miss)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
BENCHMARK(BM_Memmem_HitNearEnd);
BENCHMARK(BM_FindText_HitNearEnd);
BENCHMARK(BM_Memmem_BetweenNearEnd);
BENCHMARK(BM_TextBetween_NearEnd);
BENCHMARK(BM_TextBetween_LastSection);
BENCHMARK_MAIN();
