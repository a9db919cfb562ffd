// Search and sort of a table of 100,000 rows worked out from scratch for each query (the per-row search texts
// and sort keys are made once, up front, as the Python peer in scripts/bench makes its lists once): by a
// text column and by a number column. The peer filters with list comprehensions and sorts with a key.
#include "shared/visible_rows.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvane;

namespace {

// Row i: name "Party <(i * 7919) % 100000>", city, amount ((i * 104729) % 100000) / 4; searched in
// "<name> <city>". The peer builds the same rows.
QList<TableRowData> rows(int count)
{
    static const char *cities[] = {"pune", "delhi", "chennai", "kolkata", "mumbai", "surat", "indore"};
    QList<TableRowData> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        TableRowData r;
        const QString name = QStringLiteral("Party %1").arg((i * 7919) % 100000);
        r.searchText = name + QLatin1Char(' ') + QString::fromLatin1(cities[i % 7]);
        r.sortValues = {name, double((qint64(i) * 104729) % 100000) / 4.0};
        out << r;
    }
    return out;
}

const QStringList &queries()
{
    static const QStringList q {QStringLiteral("p"), QStringLiteral("pu"), QStringLiteral("pun"),
                                QStringLiteral("pune"), QStringLiteral("pune 1")};
    return q;
}

void run(benchmark::State &state, int column, bool ascending)
{
    const PreparedRows prepared(rows(100000));
    TableViewState view;
    view.sortColumn = column;
    view.ascending = ascending;
    benchmark::DoNotOptimize(prepared.filterAndSort(view)); // the column's keys are made once, up front
    size_t k = 0;
    size_t shown = 0;
    for (auto _ : state) {
        view.query = queries().at(static_cast<qsizetype>(k++ % static_cast<size_t>(queries().size())));
        const auto out = prepared.filterAndSort(view);
        shown = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["shown"] = static_cast<double>(shown);
}

void BM_FilterSortText(benchmark::State &state)
{
    run(state, 0, true);
}

void BM_FilterSortNumber(benchmark::State &state)
{
    run(state, 1, false);
}

// The first sort by a text column after a reload: the column's keys (folded texts and each row's place in
// the column's order) are made, then every row is sorted. Shown for information beside the peer's
// lower-casing and sorting of the same names.
void BM_FirstSortText(benchmark::State &state)
{
    const QList<TableRowData> data = rows(100000);
    TableViewState view;
    view.sortColumn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto prepared = std::make_unique<PreparedRows>(data);
        state.ResumeTiming();
        benchmark::DoNotOptimize(prepared->filterAndSort(view).data());
        state.PauseTiming();
        prepared.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_FilterSortText)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_FilterSortNumber)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_FirstSortText)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
