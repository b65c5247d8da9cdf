// Reading a generated catalog of 10,000 entries in 100 categories: the tree, then every node's
// rows, as a full pass of the tree and list would; and the keyword search's index, made once per
// catalog and then asked for a keyword every entry holds and one none does. Making the same
// catalog from a spreadsheet's CSV export with the catalog maker, and the reverse.
#include <benchmark/benchmark.h>

#include <charconv>
#include <vector>

#include "bench/catalog_generator.h"
#include "catalog/catalog_reader.h"
#include "catalog/search_index.h"
#include "tools/catalog_make/catalog_maker.h"
#include "tools/catalog_make/catalog_to_csv.h"

using namespace catalogmake;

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

// The catalog with every section's name and entries on one line, as the publisher serves it.
const std::string& OneLineSections()
{
    static const std::string text = [] {
        std::string joined;
        const std::string& raw = Catalog().text;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (!(raw[i] == '\n' && i > 0 && raw[i - 1] == '>'))
                joined += raw[i];
        }
        return joined;
    }();
    return text;
}

const SearchIndex& Index()
{
    static const SearchIndex index(ReadSearchSections(OneLineSections()));
    return index;
}

// What a catalog's arrival costs the search: its sections and their pieces, cut once.
void BM_MakeSearchIndex(benchmark::State& state)
{
    std::size_t pieces = 0;
    for (auto _ : state) {
        const SearchIndex index(ReadSearchSections(OneLineSections()));
        pieces = index.Pieces().size();
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = static_cast<double>(pieces);
}

// What each keystroke costs the search before the list: the pieces that hold the keyword.
void BM_SearchIndexFind(benchmark::State& state, const char* keyword)
{
    std::size_t pieces = 0;
    for (auto _ : state) {
        const std::vector<std::string_view> found = Index().Find(keyword);
        pieces = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["pieces"] = static_cast<double>(pieces);
}

// What the search's list gets for each row: the number written out and the cells read from the
// piece.
void BM_SearchRowCells(benchmark::State& state)
{
    const std::vector<std::string_view> pieces = Index().Find("");
    for (auto _ : state) {
        std::size_t bytes = 0;
        int number = 0;
        for (const std::string_view piece : pieces) {
            char digits[16];
            const auto written = std::to_chars(std::begin(digits), std::end(digits), ++number);
            const TutorialCells cells = ReadTutorialCells(piece);
            bytes += std::size_t(written.ptr - digits) + cells.name.size() + cells.source.size() + cells.code.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = static_cast<double>(pieces.size());
}

// The generated catalog as the maker's CSV (UTF-8), then read and made into a document again: the
// whole of what catalog_make does between reading the file and writing one.
void BM_MakeCatalogFromCsv(benchmark::State& state)
{
    static const std::string csv = CatalogToCsv(Catalog().text).csv;
    MadeCatalog made;
    for (auto _ : state) {
        made = MakeCatalog(ReadCsv(csv), 0);
        benchmark::DoNotOptimize(made.document.data());
    }
    state.counters["tutorials"] = made.tutorials;
    state.counters["refusals"] = static_cast<double>(made.refusals.size());
    state.SetLabel(std::to_string(csv.size()) + " CSV bytes to " + std::to_string(made.document.size()) +
                   " document bytes");
}

void BM_CatalogToCsv(benchmark::State& state)
{
    std::size_t notes = 0;
    for (auto _ : state) {
        const CatalogCsv csv = CatalogToCsv(Catalog().text);
        notes = csv.notes.size();
        benchmark::DoNotOptimize(csv.csv.data());
    }
    state.counters["notes"] = static_cast<double>(notes);
}

}  // namespace

BENCHMARK(BM_MakeCatalogFromCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogToCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeSearchIndex);
BENCHMARK_CAPTURE(BM_SearchIndexFind, every_entry, "课");
BENCHMARK_CAPTURE(BM_SearchIndexFind, none, "无此教程");
BENCHMARK(BM_SearchRowCells);
BENCHMARK(BM_ReadCategoryTree);
BENCHMARK(BM_ReadTreeAndEveryNodesRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLastSectionRows);
BENCHMARK(BM_ReadLastPlayAddress);
BENCHMARK_MAIN();
