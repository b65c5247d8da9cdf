// The publisher tools on generated worst cases for their look-ups, at growing sizes, so the
// figures show whether the time grows with the size alone (per byte and per tutorial, the counters).
// - Markers of many lengths over a text where each could start at every byte: one scan for all of
//   them, however many lengths there are.
// - A spreadsheet whose every name holds another tutorial's key, so that the maker looks up the
//   cell behind each of those key hits in the document it writes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "catalog/catalog_scan.h"
#include "tools/catalog_make/catalog_maker.h"
#include "tools/catalog_make/csv_reader.h"

using namespace catalogmake;

namespace {

// state.range(0) bytes of "_", and state.range(1) markers "_" + "x" * k + "_" for k = 1, 2, ...:
// every marker's first and last bytes stand at every offset, and none occurs.
void BM_FirstOccurrencesOfManyLengths(benchmark::State& state)
{
    const std::string text(std::size_t(state.range(0)), '_');
    std::vector<std::string> markers;
    for (long k = 1; k <= state.range(1); ++k)
        markers.push_back("_" + std::string(std::size_t(k), 'x') + "_");
    const CatalogScan scan(text, "$]");
    for (auto _ : state)
        benchmark::DoNotOptimize(scan.FirstOccurrences(markers));
    state.counters["per byte"] = benchmark::Counter(double(text.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
}

// state.range(0) tutorials in 10 categories; tutorial i is named after tutorial i + 1's key.
void BM_MakeCatalogWithKeysInEveryName(benchmark::State& state)
{
    const long n = state.range(0);
    std::string csv = "group,category,code,name,source,address\n";
    for (long i = 0; i < n; ++i) {
        csv += "G,C" + std::to_string(i % 10) + ",k" + std::to_string(i) + ",see _k" + std::to_string(i + 1) +
               "_ next,官方,http://h/" + std::to_string(i) + ".swf\n";
    }
    const CsvTable table = ReadCsv(csv);
    std::size_t size = 0;
    for (auto _ : state) {
        const MadeCatalog made = MakeCatalog(table, 0);
        size = made.document.size();
        benchmark::DoNotOptimize(made);
    }
    if (size == 0)
        state.SkipWithError("refused");
    state.counters["per tutorial"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_FirstOccurrencesOfManyLengths)
    ->Args({1 << 18, 16})
    ->Args({1 << 18, 64})
    ->Args({1 << 20, 16})
    ->Args({1 << 20, 64})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeCatalogWithKeysInEveryName)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
