// A page of 40 barcode labels (two products, twenty each, with prices), built again and again; the peer
// (scripts/bench-printing-labels-peer.py) draws the same sheet with reportlab in the same run. Two ways out:
// the label PDF the preview shows and saves, and the same pages printed to a PDF file (the printer's own
// drawing: text and bars through QPainter, fonts as the printer embeds them). Prints the time per sheet and
// the file size.
#include "features/utilities/barcode_sheet.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

Item product(const QString &id, const QString &name, const QString &code, double price)
{
    Item item;
    item.id = id;
    item.type = QStringLiteral("product");
    item.name = name;
    item.itemCode = code;
    item.salePrice = price;
    return item;
}

// The sheet the peer draws too.
QList<BarcodeEntry> fortyLabels()
{
    return {
        {product(QStringLiteral("a"), QStringLiteral("Basmati Rice 5kg"), QStringLiteral("RICE-01"), 45), 20},
        {product(QStringLiteral("d"), QStringLiteral("Sugar 1kg"), QStringLiteral("8901234"), 1250), 20}};
}

void BM_LabelSheet(benchmark::State &state)
{
    const QList<BarcodeEntry> entries = fortyLabels();
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = buildBarcodeSheet(entries, true);
        bytes = static_cast<size_t>(pdf.size());
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_LabelSheetPrinted(benchmark::State &state)
{
    const QList<BarcodeEntry> entries = fortyLabels();
    const int pages = barcodeSheetPageCount(entries);
    size_t bytes = 0;
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        writer.setResolution(1200); // a printer's
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            paintBarcodeSheetPage(painter, entries, true, page);
        }
        painter.end();
        bytes = static_cast<size_t>(out.data().size());
        benchmark::DoNotOptimize(out.data().constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

} // namespace

BENCHMARK(BM_LabelSheet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LabelSheetPrinted)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
