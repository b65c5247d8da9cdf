// Reading a generated catalog of 10,000 entries in 100 categories: the tree, then every node's
// rows, as a full pass of the tree and list would.
#include <benchmark/benchmark.h>

#include "bench/catalog_generator.h"
#include "catalog/catalog_reader.h"

namespace {

const GeneratedCatalog& Catalog()
{
    static const GeneratedCatalog catalog = GenerateCatalog(100, 100);
    return catalog;
}

void BM_ReadCategoryTree(benchmark::State& state)
{
    const std::string& text = Catalog().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadCategoryTree(text));
    state.SetLabel(std::to_string(text.size()) + " bytes");
}

void BM_ReadTreeAndEveryNodesRows(benchmark::State& state)
{
    const std::string& text = Catalog().text;
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        const CategoryTree tree = ReadCategoryTree(text);
        for (const CategoryNode& node : tree.nodes)
            rows += ReadTutorialRows(text, node.text).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_ReadLastSectionRows(benchmark::State& state)
{
    const std::string& text = Catalog().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadTutorialRows(text, Catalog().lastCategory));
}

void BM_ReadLastPlayAddress(benchmark::State& state)
{
    const std::string& text = Catalog().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPlayAddress(text, Catalog().lastCode));
}

}  // namespace

BENCHMARK(BM_ReadCategoryTree);
BENCHMARK(BM_ReadTreeAndEveryNodesRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLastSectionRows);
BENCHMARK(BM_ReadLastPlayAddress);
BENCHMARK_MAIN();
