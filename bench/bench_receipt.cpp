// A 30-line receipt for an 80 mm roll with a 560 x 200 logo: the logo decoded, shrunk and cut to one bit a
// dot, then the whole receipt laid out as printer commands. The peer in scripts/bench-receipt does the logo
// part with Pillow on the same picture.
#include "data/models/document.h"
#include "data/models/firm.h"
#include "features/printing/thermal/mono_image_raster.h"
#include "features/printing/thermal/receipt_bytes.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace orvane {
namespace {

// Draws the logo in memory and returns it as PNG bytes, so the benchmark needs no picture file.
// Transparent areas and antialiased edges stay in the picture, which gives the one-bit conversion
// partial alpha to deal with.
QByteArray logoPng()
{
    QImage image(560, 200, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, and the shapes cover only part of it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(30, 94, 255));
    painter.drawEllipse(20, 20, 160, 160);
    painter.setPen(QPen(Qt::black, 12));
    painter.drawLine(220, 40, 540, 160);
    painter.drawRect(220, 120, 300, 60);
    // Ends painting before the image is encoded below.
    painter.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

Invoice receipt()
{
    Invoice inv;
    inv.type = QStringLiteral("sale");
    inv.number = QStringLiteral("INV-30");
    inv.invoiceDate = QStringLiteral("2026-04-03");
    inv.partyName = QStringLiteral("Cash Sale");
    for (int i = 1; i <= 30; ++i) {
        InvoiceLine line;
        line.name = QStringLiteral("Item number %1 with a longer name").arg(i);
        line.quantity = i % 4 + 1;
        line.unit = QStringLiteral("pcs");
        line.price = 10.5 * i;
        line.gstRate = 18;
        line.amount = line.quantity * line.price * 1.18;
        inv.total += line.amount;
        inv.lines.append(line);
    }
    // Paid in full: set after the loop, once the total holds all 30 lines.
    inv.received = inv.total;
    inv.paymentLabel = QStringLiteral("Cash");
    return inv;
}

void BM_Receipt(benchmark::State &state)
{
    // Encoded once, outside the timed loop; only decoding is measured.
    const QByteArray png = logoPng();
    // When the variable names a file, the same PNG is written there, also before timing starts.
    if (const QByteArray path = qgetenv("ORVANE_BENCH_LOGO_OUT"); !path.isEmpty()) {
        QFile out(QString::fromLocal8Bit(path));
        if (out.open(QIODevice::WriteOnly))
            out.write(png);
    }
    Firm firm;
    firm.name = QStringLiteral("Asha Traders");
    firm.address = QStringLiteral("12 MG Road, Pune");
    firm.settings.thermalWidth = 80;
    const Invoice invoice = receipt();
    size_t bytes = 0;
    for (auto _ : state) {
        ReceiptOptions options;
        // Inside the loop, so each round decodes and converts the logo afresh.
        options.logo = toMonoImage(png, 280);
        const QByteArray out = buildReceiptBytes(invoice, firm, options);
        bytes = size_t(out.size());
        // Keeps the compiler from dropping the otherwise unused result.
        benchmark::DoNotOptimize(out.constData());
    }
    state.counters["bytes"] = double(bytes);
}

} // namespace
} // namespace orvane

// No fixed iteration count: the library repeats the loop until about one second has been measured.
BENCHMARK(orvane::BM_Receipt)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char **argv)
{
    // Created first and kept until main returns; Qt takes its own arguments out before the
    // benchmark library reads the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
