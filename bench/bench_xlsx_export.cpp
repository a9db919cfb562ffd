// Writing a 50,000 x 10 workbook (bold frozen header row). The peer (scripts/bench-tables) writes the same
// rows with openpyxl in the same run.
#include "shared/table_export.h"

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

// Row i: five texts and five numbers, the same values the peer generates.
TableExport rows(int count)
{
    TableExport data;
    data.title = QStringLiteral("Sale Invoices");
    for (int c = 0; c < 10; ++c)
        data.headers << QStringLiteral("Column %1").arg(c + 1);
    data.rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QVariantList row;
        row.reserve(10);
        for (int c = 0; c < 5; ++c) {
            row << QStringLiteral("Party %1-%2").arg(i).arg(c);
            row << (i * 1.25 + c);
        }
        data.rows << row;
    }
    return data;
}

void BM_BuildXlsx(benchmark::State &state)
{
    const TableExport data = rows(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray out = buildXlsx(data);
        bytes = static_cast<size_t>(out.size());
        benchmark::DoNotOptimize(out.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

} // namespace

BENCHMARK(BM_BuildXlsx)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
