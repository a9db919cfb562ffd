// One keystroke in a table of 100,000 rows: filter on the search text and sort by a column. The peer
// (scripts/bench-tables) does the same with a CPython list comprehension and a sort of the same rows.
#include "shared/visible_rows.h"

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

// Row i: search text "party <i> <city>" and sort values (amount, name), as the peer builds them.
QList<TableRowData> rows(int count)
{
    static const char *cities[] = {"pune", "delhi", "chennai", "kolkata", "mumbai", "surat", "indore"};
    QList<TableRowData> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        TableRowData r;
        const QString city = QString::fromLatin1(cities[i % 7]);
        r.searchText = QStringLiteral("Party %1 %2").arg(i).arg(city);
        r.sortValues = {double((i * 7919) % 100000) / 4.0, r.searchText};
        out << r;
    }
    return out;
}

void BM_FilterAndSort(benchmark::State &state)
{
    const PreparedRows prepared(rows(100000));
    const QStringList queries {QStringLiteral("p"), QStringLiteral("pu"), QStringLiteral("pun"),
                               QStringLiteral("pune"), QStringLiteral("pune 1")};
    TableViewState view;
    view.sortColumn = 0;
    view.ascending = false;
    benchmark::DoNotOptimize(prepared.visible(view)); // keys of the sort column are made once, up front
    size_t k = 0;
    size_t shown = 0;
    for (auto _ : state) {
        view.query = queries.at(static_cast<qsizetype>(k++ % static_cast<size_t>(queries.size())));
        const auto out = prepared.visible(view);
        shown = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["shown"] = static_cast<double>(shown);
}

} // namespace

BENCHMARK(BM_FilterAndSort)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_MAIN();
