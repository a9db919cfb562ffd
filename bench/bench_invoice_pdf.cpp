// A 20-line A4 invoice with both faces embedded, built again and again; the peer (scripts/bench-printing)
// builds the same document with reportlab in the same run. Prints the time per document and the file size.
// The process keeps freed memory as the program's does.
#include "core/memory_reuse.h"
#include "data/models/document.h"
#include "data/models/firm.h"
#include "features/printing/pdf/invoice_pdf.h"
#include "features/printing/pdf/print_options.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

// The document the peer builds too: line i is "Item i", quantity i, price 10 × i, 18% GST within the state.
Invoice twentyLines()
{
    Invoice inv;
    inv.type = QStringLiteral("sale");
    inv.number = QStringLiteral("INV-20");
    inv.invoiceDate = QStringLiteral("2026-04-03");
    inv.partyName = QStringLiteral("Sharma Stores");
    inv.billingAddress = QStringLiteral("4 Park Street, Kolkata");
    double taxable = 0;
    for (int i = 1; i <= 20; ++i) {
        InvoiceLine line;
        line.name = QStringLiteral("Item %1").arg(i);
        line.hsnCode = QStringLiteral("0902");
        line.quantity = i;
        line.unit = QStringLiteral("pcs");
        line.price = 10.0 * i;
        line.gstRate = 18;
        line.taxableValue = line.quantity * line.price;
        line.cgst = line.sgst = line.taxableValue * 0.09;
        line.amount = line.taxableValue * 1.18;
        taxable += line.taxableValue;
        inv.lines.append(line);
    }
    inv.taxableAmount = inv.subtotal = taxable;
    inv.cgst = inv.sgst = taxable * 0.09;
    inv.total = inv.balance = taxable * 1.18;
    return inv;
}

Firm firm()
{
    Firm f;
    f.name = QStringLiteral("Asha Traders");
    f.address = QStringLiteral("12 MG Road, Pune");
    f.phone = QStringLiteral("9876543210");
    f.gstin = QStringLiteral("27ABCDE1234F1Z5");
    f.stateCode = QStringLiteral("27");
    return f;
}

void BM_InvoicePdf(benchmark::State &state)
{
    const Invoice inv = twentyLines();
    const Firm f = firm();
    PrintOptions options;
    options.style = QStringLiteral("classic");
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = buildInvoicePdf(inv, f, options);
        bytes = static_cast<size_t>(pdf.size());
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

} // namespace

BENCHMARK(BM_InvoicePdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    keepFreedMemory(); // as the program does at start
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
