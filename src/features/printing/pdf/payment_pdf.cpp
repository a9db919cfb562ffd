/*
 * Lays out one payment by adding blocks from top to bottom to a flow document and rendering it at
 * the end. Two facts steer the content: a type of "in" selects the received wording and any other
 * type the paid wording, while the presence of a currency code selects the foreign form of the
 * amount. The boxes come from InvoiceStyle's shared classic table and the texts and signature from
 * the print blocks, so the style chosen in the options has no effect here.
 */
#include "features/printing/pdf/payment_pdf.h"

#include "data/models/amount_words.h"
#include "data/models/firm.h"
#include "data/models/payment.h"
#include "data/models/payment_kind.h"
#include "features/printing/pdf/invoice_style.h"
#include "features/printing/pdf/print_blocks.h"
#include "features/printing/pdf/print_options.h"
#include "shared/format.h"
#include "shared/pdf/pdf_flow_document.h"
#include "shared/pdf/pdf_grid.h"

namespace orvane {

using namespace pdf;
using namespace print;

namespace {

// The firm's bordered box. Unlike InvoiceStyle::firmLines, which wraps contact and tax details
// separately, it puts phone, email, GSTIN and state into one wrapped group below the address,
// leaving out those that are absent.
ElementPtr firmHeader(const Firm &firm)
{
    const auto has = [](const std::optional<QString> &v) {
        return v && !v->isEmpty();
    };
    std::vector<ElementPtr> items;
    if (has(firm.phone))
        items.push_back(text(QStringLiteral("Phone: ") + *firm.phone, plain()));
    if (has(firm.email))
        items.push_back(text(QStringLiteral("Email: ") + *firm.email, plain()));
    if (has(firm.gstin))
        items.push_back(text(QStringLiteral("GSTIN: ") + *firm.gstin, plain()));
    if (firm.stateCode)
        items.push_back(text(QStringLiteral("State: ") + stateName(*firm.stateCode), plain()));
    std::vector<ElementPtr> lines {text(firm.name, bold(20)), space(4)};
    if (has(firm.address))
        lines.push_back(text(*firm.address, plain()));
    lines.push_back(wrap(std::move(items), 16));
    return box(column(std::move(lines)), {QMarginsF(10, 10, 10, 10), std::nullopt, QPen(ink(), 1)});
}

} // namespace

QByteArray buildPaymentPdf(const Payment &payment, const Firm &firm, const PrintOptions &options)
{
    // Loads the fonts before any text is built; a failure throws here, before there is a document.
    pdfTheme();
    const PaymentKind &kind = PaymentKind::of(payment.type);
    const bool in = payment.type == QLatin1String("in");

    FlowDocument::Setup setup;
    setup.title = kind.label + QLatin1Char(' ') + payment.number;
    FlowDocument doc(setup);

    doc.add(text(in ? QStringLiteral("Payment Receipt") : QStringLiteral("Payment Voucher"), bold(16),
                 Qt::AlignHCenter));
    doc.add(space(8));
    doc.add(firmHeader(firm));
    doc.add(InvoiceStyle::classicBoxes(
        {PrintBox {in ? QStringLiteral("Received From") : QStringLiteral("Paid To"),
                   {text(payment.partyName, bold())}},
         PrintBox {QStringLiteral("Receipt Details"),
                   {labelled(QStringLiteral("Receipt No."), payment.number),
                    labelled(QStringLiteral("Date"), dateText(payment.paymentDate)),
                    labelled(QStringLiteral("Payment Mode"), payment.paymentLabel)}}}));
    doc.add(space(10));

    std::vector<ElementPtr> amount;
    // A foreign amount is written with the symbol from the options, or the currency code when none
    // was given, and two decimals: symbol "$" and 1250.5 give "$ 1250.50". The code is
    // dereferenced only in the branch that has tested it. Other amounts go through money().
    const QString shown = payment.currencyCode ? options.currencySymbol.value_or(*payment.currencyCode)
            + QLatin1Char(' ') + QString::number(payment.amount, 'f', 2)
                                               : money(payment.amount);
    amount.push_back(spread(text(kind.paidLabel, bold()), text(shown, bold(14))));
    // A foreign payment also shows its rate and the base amount, both formatted by money().
    if (payment.currencyCode) {
        amount.push_back(space(4));
        amount.push_back(text(QStringLiteral("At 1 ") + *payment.currencyCode + QStringLiteral(" = ")
                                  + money(payment.exchangeRate) + QStringLiteral(": ")
                                  + money(payment.baseAmount),
                              plain()));
        // A loss is stored as a negative number and negated for print, as the word already gives
        // the direction: -35 prints as an exchange loss of 35. Zero prints neither line.
        if (payment.fxGain > 0)
            amount.push_back(text(QStringLiteral("Exchange gain ") + money(payment.fxGain), plain()));
        else if (payment.fxGain < 0)
            amount.push_back(text(QStringLiteral("Exchange loss ") + money(-payment.fxGain), plain()));
    }
    amount.push_back(space(6));
    // Words are printed only for a payment without a currency code.
    if (!payment.currencyCode)
        amount.push_back(text(QStringLiteral("Amount In Words: ") + amountInWords(payment.amount), plain()));
    if (payment.description && !payment.description->isEmpty()) {
        amount.push_back(space(6));
        amount.push_back(text(QStringLiteral("Description: ") + *payment.description, plain()));
    }
    doc.add(box(column(std::move(amount)), {QMarginsF(10, 10, 10, 10), std::nullopt, QPen(ink(), 1)}));

    if (!payment.allocations.isEmpty()) {
        // Heading and spaces go in as one column so that the page flow keeps them together.
        doc.add(column(
            {space(10),
             text(in ? QStringLiteral("Received against invoices") : QStringLiteral("Paid against bills"),
                  bold()),
             space(4)}));
        auto table = std::make_shared<Grid>();
        table->lines = GridLines::all(QPen(ink(), 0.6));
        table->headerFill = lightFill();
        table->headerPadding = QMarginsF(5, 5, 5, 5);
        table->cellPadding = QMarginsF(5, 5, 5, 5);
        // Alignments and headings are parallel arrays read by the same index, and the rows below
        // fill their cells in this order. A new column needs an entry in both, a higher loop limit
        // and a cell in every row, including the one for the unlinked amount.
        const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight};
        const QString heads[] = {QStringLiteral("Date"), QStringLiteral("Number"), QStringLiteral("Total"),
                                 QStringLiteral("This payment")};
        for (int c = 0; c < 4; ++c) {
            table->columns.push_back({GridColumn::Size::flex, 1, aligns[c]});
            table->header.push_back(text(heads[c], bold(), aligns[c]));
        }
        for (const PaymentAllocation &allocation : payment.allocations) {
            table->rows.push_back({text(dateText(allocation.invoiceDate), plain()),
                                   text(allocation.number, plain()),
                                   text(money(allocation.total), plain(), Qt::AlignRight),
                                   text(money(allocation.amount), plain(), Qt::AlignRight)});
        }
        // The part of the payment not set against a document closes the table as a row of its own.
        // It has blank date and total cells to keep the amount in the fourth column, and appears
        // only when there is at least one allocation.
        if (payment.unlinkedAmount() > 0) {
            table->rows.push_back(
                {text(QString(), plain()), text(QStringLiteral("On account / advance"), plain()),
                 text(QString(), plain()), text(money(payment.unlinkedAmount()), plain(), Qt::AlignRight)});
        }
        // The grid is added directly, not inside a column as classicBoxes does, so that it can
        // break across pages and repeat its header row.
        doc.add(table);
    }
    doc.add(space(28));
    doc.add(signature(firm, options.signature));
    return doc.render();
}

} // namespace orvane
