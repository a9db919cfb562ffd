// A 5,000-row table of seven columns through the page flow (landscape A4, header row on the first page,
// "Page x of y" footers): the table path of the report PDF. The peer (scripts/bench-printing) lays out the
// same rows with reportlab in the same run. Prints the time and the peak memory of one document.
#include "shared/pdf/pdf_flow_document.h"
#include "shared/pdf/pdf_grid.h"

#include <QGuiApplication>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

// Row i: a date, a number, a party, a text and three amounts, as the peer makes them.
QByteArray table(int rows)
{
    pdf::FlowDocument::Setup setup;
    setup.pageSize = QSizeF(841.89, 595.28);
    setup.title = QStringLiteral("Sale Report");
    setup.footer = [](int page, int count) {
        return QStringLiteral("Page %1 of %2").arg(page).arg(count);
    };
    pdf::FlowDocument doc(setup);
    doc.add(pdf::text(QStringLiteral("Asha Traders"), PdfTextStyle {14, true}));
    doc.add(pdf::text(QStringLiteral("Sale Report"), PdfTextStyle {12, true}));
    doc.add(pdf::space(10));
    auto grid = std::make_shared<pdf::Grid>();
    const QStringList heads {QStringLiteral("Date"), QStringLiteral("Number"),  QStringLiteral("Party"),
                             QStringLiteral("Note"), QStringLiteral("Taxable"), QStringLiteral("Tax"),
                             QStringLiteral("Total")};
    const PdfTextStyle head {9, true};
    const PdfTextStyle cell {9, false};
    for (int c = 0; c < heads.size(); ++c) {
        const Qt::Alignment align = c >= 4 ? Qt::AlignRight : Qt::AlignLeft;
        grid->columns.push_back({pdf::GridColumn::Size::flex, 1, align});
        grid->header.push_back(pdf::text(heads.at(c), head, align));
    }
    grid->headerFill = QColor(0xF1, 0xF4, 0xF9);
    grid->lines = pdf::GridLines::all(QPen(QColor(0x3A, 0x3F, 0x55), 0.5));
    grid->headerPadding = QMarginsF(5, 4, 5, 4);
    grid->cellPadding = QMarginsF(5, 3, 5, 3);
    grid->rows.reserve(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const double taxable = 100.0 + i;
        grid->rows.push_back(
            {pdf::text(QStringLiteral("%1/04/2026").arg(1 + i % 28, 2, 10, QLatin1Char('0')), cell),
             pdf::text(QStringLiteral("INV-%1").arg(i + 1), cell),
             pdf::text(QStringLiteral("Party %1").arg(i % 97), cell),
             pdf::text(QStringLiteral("Line note %1").arg(i), cell),
             pdf::text(QString::number(taxable, 'f', 2), cell, Qt::AlignRight),
             pdf::text(QString::number(taxable * 0.18, 'f', 2), cell, Qt::AlignRight),
             pdf::text(QString::number(taxable * 1.18, 'f', 2), cell, Qt::AlignRight)});
    }
    doc.add(grid);
    return doc.render();
}

void BM_TablePdf(benchmark::State &state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = table(static_cast<int>(state.range(0)));
        bytes = static_cast<size_t>(pdf.size());
        benchmark::DoNotOptimize(pdf.constData());
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["peak_kb"] = static_cast<double>(usage.ru_maxrss);
}

} // namespace

BENCHMARK(BM_TablePdf)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
