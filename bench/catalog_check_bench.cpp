// The catalog checker's report over generated catalogs of 10,000 and 30,000 entries (100 per
// category): the tree, every node's rows, every code's play address and every warning.
#include <benchmark/benchmark.h>

#include "bench/catalog_generator.h"
#include "tools/catalog_check/catalog_report.h"

using namespace catalogcheck;

namespace {

void BM_CatalogReport(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const GeneratedCatalog catalog = GenerateCatalog(entries / 100, 100);
    std::size_t warnings = 0;
    for (auto _ : state) {
        const CatalogReport report = MakeCatalogReport(catalog.text);
        warnings = report.warnings.size();
        benchmark::DoNotOptimize(report);
    }
    state.counters["warnings"] = static_cast<double>(warnings);
    state.SetLabel(std::to_string(catalog.text.size()) + " bytes");
}

}  // namespace

BENCHMARK(BM_CatalogReport)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
