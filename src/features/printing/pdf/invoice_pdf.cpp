/*
 * Lays out an invoice as a PDF, from the header and the party boxes through the item table, the
 * words and the totals to the tax summary, terms, payment codes and signature. Blocks are built
 * first and added to the flow document in reading order. The closing blocks are measured before
 * the totals are added, because their size decides between a side by side and a stacked layout,
 * and that choice sets how the totals are kept with what follows. Amounts are stored in rupees and
 * turned into the document's currency as they are written.
 */
#include "features/printing/pdf/invoice_pdf.h"

#include "data/models/amount_words.h"
#include "data/models/document.h"
#include "data/models/firm.h"
#include "data/models/invoice_kind.h"
#include "data/models/payment_modes.h"
#include "features/printing/pdf/invoice_style.h"
#include "features/printing/pdf/print_blocks.h"
#include "features/printing/pdf/print_options.h"
#include "shared/format.h"
#include "shared/pdf/pdf_flow_document.h"
#include "shared/pdf/pdf_grid.h"

#include <QStringList>
#include <QUrl>

#include <array>
#include <cmath>
#include <map>

namespace orvane {

using namespace pdf;
using namespace print;

namespace {

// The money texts of one document: rupees, or the document's currency when it has a rate.
struct Amounts
{
    // Rupees for one unit of the document's currency; empty means that the document prints in
    // rupees.
    std::optional<double> rate;
    QString symbol;

    // Converts a rupee amount by dividing by the rate: 8300 at a rate of 83 prints as the symbol
    // and 100.00. Without a rate, or without an amount, money() writes the text.
    QString m(std::optional<double> amount) const
    {
        if (!rate || !amount)
            return money(amount);
        return symbol + QLatin1Char(' ') + QString::number(*amount / *rate, 'f', 2);
    }
    // Prefers the foreign amount stored on the document to a converted one, so that the print
    // agrees with the figure recorded. With 99.99 stored, 8300 at a rate of 83 prints 99.99 and
    // not 100.00. The stored figure is ignored when the document prints in rupees.
    QString fx(std::optional<double> foreign, double amount) const
    {
        if (!rate)
            return money(amount);
        if (foreign)
            return symbol + QLatin1Char(' ') + QString::number(*foreign, 'f', 2);
        return m(amount);
    }
};

// The kinds whose totals go on to the amount paid and the balance; for other kinds the rows after
// the total stop at TDS and loyalty points.
bool carriesPayments(const InvoiceKind &kind)
{
    return kind.type == QLatin1String("sale") || kind.type == QLatin1String("purchase")
        || kind.type == QLatin1String("credit_note") || kind.type == QLatin1String("debit_note");
}

// A mode without a label of its own is printed as it is stored.
QString modeLabel(const QString &mode)
{
    return paymentModeLabel(mode).value_or(mode);
}

ElementPtr totalRow(const QString &label, const QString &value, bool strong = false)
{
    const PdfTextStyle st = strong ? bold() : plain();
    return box(spread(text(label, st), text(value, st, Qt::AlignRight)),
               {QMarginsF(0, 2, 0, 2), std::nullopt, std::nullopt});
}

ElementPtr cell(const QString &value, Qt::Alignment align, const PdfTextStyle &style = plain())
{
    return text(value, style, align);
}

// The item name with its batch, expiry, MRP and serial details, and the item's picture at its left.
ElementPtr withPicture(const InvoiceLine &line, const PrintOptions &options)
{
    // Builds up to three lines in one text: the name, then batch, expiry and MRP joined by dots,
    // then the serial numbers. A part with nothing in it is left out whole, so no blank line
    // remains.
    QStringList details;
    if (line.batchNo && !line.batchNo->isEmpty())
        details << QStringLiteral("Batch ") + *line.batchNo;
    if (line.expiryDate && !line.expiryDate->isEmpty())
        details << QStringLiteral("Exp ") + dateText(line.expiryDate);
    if (line.mrp)
        details << QStringLiteral("MRP ") + money(line.mrp);
    QStringList parts;
    if (!line.name.isEmpty())
        parts << line.name;
    if (!details.isEmpty())
        parts << details.join(QStringLiteral(" · "));
    if (line.serialNos && !line.serialNos->isEmpty())
        parts << QStringLiteral("SN: ") + *line.serialNos;
    const ElementPtr label = text(parts.join(QLatin1Char('\n')), plain());
    ElementPtr picture;
    // A picture id that has no entry in the options falls back to the text alone, without the 34
    // wide picture column and its gap.
    if (line.imageFileId) {
        const auto found = options.itemPictures.constFind(*line.imageFileId);
        if (found != options.itemPictures.cend())
            picture = pdf::picture(*found, 34, 34);
    }
    if (!picture)
        return label;
    return row({fixed(picture, 34), fixed(space(0), 6), flex(label)}, RowAlign::centre);
}

// The UPI payment code and the e-invoice code, when either applies.
ElementPtr paymentAndIrn(const Invoice &invoice, const Firm &firm)
{
    const FirmSettings &s = firm.settings;
    // The payment link below is fixed to INR and asks for the balance, so the code is made just
    // for a sale in rupees with something left to pay.
    const bool upi = s.upiQrOnInvoice && !s.upiId.isEmpty() && invoice.balance > 0 && !invoice.currencyCode
        && invoice.type == QLatin1String("sale");
    const bool irn =
        invoice.einvoiceStatus == QLatin1String("generated") && invoice.irn && !invoice.irn->isEmpty();
    // Null tells the caller that there is no such block; it checks for that before measuring or
    // adding it.
    if (!upi && !irn)
        return nullptr;
    const auto qr = [](const QByteArray &payload, const QString &caption) {
        return column({qrCode(payload, 78), space(3), text(caption, plain(8), Qt::AlignHCenter)},
                      Cross::centre);
    };
    // Characters left as they are besides letters, digits and - . _ ~, which toPercentEncoding
    // does not touch. The space and the slash are still escaped: "Invoice A/1" becomes
    // "Invoice%20A%2F1".
    const QByteArray keep("!~*'()");
    std::vector<RowChild> children;
    if (upi) {
        // The amount has two decimals and a point whatever the locale, as QByteArray::number
        // writes it: a balance of 1250.5 gives am=1250.50.
        const QByteArray link = "upi://pay?pa=" + QUrl::toPercentEncoding(s.upiId, keep) + "&pn="
            + QUrl::toPercentEncoding(firm.name, keep) + "&am=" + QByteArray::number(invoice.balance, 'f', 2)
            + "&cu=INR&tn=" + QUrl::toPercentEncoding(QStringLiteral("Invoice ") + invoice.number, keep);
        children.push_back(natural(qr(link, QStringLiteral("Scan to pay ") + money(invoice.balance))));
        if (irn)
            children.push_back(fixed(space(0), 24));
    }
    // The signed code is drawn when the invoice has one; the IRN, and the acknowledgement number
    // if there is one, are printed as text in either case.
    if (irn) {
        if (invoice.signedQr && !invoice.signedQr->isEmpty())
            children.push_back(natural(qr(invoice.signedQr->toUtf8(), QStringLiteral("E-invoice QR"))));
        children.push_back(fixed(space(0), 12));
        QString lines = QStringLiteral("IRN: ") + *invoice.irn;
        if (invoice.ackNo && !invoice.ackNo->isEmpty())
            lines += QStringLiteral("\nAck no.: ") + *invoice.ackNo;
        children.push_back(flex(text(lines, plain(8))));
    }
    return column({space(14), row(std::move(children))});
}

} // namespace

QByteArray buildInvoicePdf(const Invoice &invoice, const Firm &firm, const PrintOptions &options)
{
    pdfTheme();
    const InvoiceKind &kind = InvoiceKind::of(invoice.type);
    const InvoiceStyle style(options.style.value_or(QStringLiteral("classic")),
                             options.accent.value_or(defaultAccent()));
    // One line with a discount or an HSN code is enough to give the whole table that column. The
    // same flags steer the header and the rows further down, which keeps the cells under their
    // headings.
    bool anyLineDiscount = false;
    bool anyHsn = false;
    for (const InvoiceLine &line : invoice.lines) {
        anyLineDiscount = anyLineDiscount || line.discountAmount > 0;
        anyHsn = anyHsn || (line.hsnCode && !line.hsnCode->isEmpty());
    }
    const bool hasTax = invoice.totalTax() > 0;
    const bool hasCess = invoice.cess > 0;
    // A sale is titled a tax invoice when it bears tax and the firm has a GSTIN; otherwise the
    // title is the kind's own.
    const QString title = kind.type == QLatin1String("sale") && hasTax && firm.gstin && !firm.gstin->isEmpty()
        ? QStringLiteral("Tax Invoice")
        : kind.documentTitle;
    Amounts a;
    // A currency code without a positive rate leaves the rate empty, so the document prints in
    // rupees and nothing is divided by zero.
    if (invoice.currencyCode && invoice.exchangeRate.value_or(0) > 0)
        a.rate = invoice.exchangeRate;
    a.symbol = options.currencySymbol.value_or(invoice.currencyCode.value_or(QString()));
    // Trimmed first, so that an address of blanks makes no "Ship To" box.
    const QString shipTo = invoice.shippingAddress.value_or(QString()).trimmed();

    FlowDocument::Setup setup;
    setup.title = kind.label + QLatin1Char(' ') + invoice.number;
    FlowDocument doc(setup);

    // Header and boxes.
    for (ElementPtr &e : style.header(firm, title, options.logo))
        doc.add(std::move(e));
    QList<PrintBox> boxes;
    {
        PrintBox party {kind.addressLabel, {text(invoice.partyName, bold())}};
        if (invoice.billingAddress && !invoice.billingAddress->isEmpty())
            party.lines.push_back(text(*invoice.billingAddress, plain()));
        if (invoice.phone && !invoice.phone->isEmpty())
            party.lines.push_back(text(QStringLiteral("Contact No.: ") + *invoice.phone, plain()));
        if (invoice.partyGstin && !invoice.partyGstin->isEmpty())
            party.lines.push_back(text(QStringLiteral("GSTIN: ") + *invoice.partyGstin, plain()));
        for (const auto &[name, value] : options.partyExtras)
            party.lines.push_back(text(name + QStringLiteral(": ") + value, plain()));
        boxes << party;
    }
    if (!shipTo.isEmpty())
        boxes << PrintBox {QStringLiteral("Ship To"), {text(shipTo, plain())}};
    {
        PrintBox details {kind.documentTitle + QStringLiteral(" Details"), {}};
        if (!invoice.number.isEmpty())
            details.lines.push_back(labelled(kind.numberLabel, invoice.number));
        details.lines.push_back(labelled(QStringLiteral("Date"), dateText(invoice.invoiceDate)));
        if (invoice.dueDate && !invoice.dueDate->isEmpty())
            details.lines.push_back(labelled(QStringLiteral("Due Date"), dateText(invoice.dueDate)));
        if (invoice.stateOfSupply)
            details.lines.push_back(
                labelled(QStringLiteral("Place of supply"), placeOfSupply(*invoice.stateOfSupply)));
        boxes << details;
    }
    doc.add(style.boxes(boxes));
    doc.add(space(10));

    // Item table.
    const auto tableLook = [&style](Grid &grid) {
        // Shared by the item table and the tax summary, so that both look alike. The summary's
        // width is later worked out from the cell padding set here.
        grid.lines = style.tableBorder();
        grid.headerFill = style.tableHeader();
        grid.headerPadding = QMarginsF(6, 5, 6, 5);
        grid.cellPadding = QMarginsF(6, 5, 6, 5);
    };
    auto items = std::make_shared<Grid>();
    tableLook(*items);
    const PdfTextStyle headText = style.tableHeaderText();
    // Adds a column and its heading in one step, so that the two lists stay equally long and in
    // the same order.
    const auto addColumn = [&](const QString &header, GridColumn column) {
        items->columns.push_back(column);
        items->header.push_back(cell(header, column.align, headText));
    };
    const GridColumn right {GridColumn::Size::fit, 1, Qt::AlignRight};
    addColumn(QStringLiteral("#"), {GridColumn::Size::fixed, 26, Qt::AlignHCenter});
    // The one flexible column of this table: the number column is fixed and the others are sized
    // to fit their content.
    addColumn(QStringLiteral("Item name"), {GridColumn::Size::flex, 4, Qt::AlignLeft});
    if (anyHsn)
        addColumn(QStringLiteral("HSN/SAC"), right);
    addColumn(QStringLiteral("Quantity"), right);
    addColumn(QStringLiteral("Unit"), right);
    addColumn(QStringLiteral("Price/Unit"), right);
    if (anyLineDiscount)
        addColumn(QStringLiteral("Discount"), right);
    if (hasTax)
        addColumn(QStringLiteral("GST"), right);
    addColumn(QStringLiteral("Amount"), right);
    int position = 0;
    // The cells have to follow the order and the conditions of the addColumn calls above, since a
    // cell belongs to a column by its position alone.
    for (const InvoiceLine &line : invoice.lines) {
        std::vector<ElementPtr> cells;
        cells.push_back(cell(QString::number(++position), Qt::AlignHCenter));
        cells.push_back(withPicture(line, options));
        if (anyHsn)
            cells.push_back(cell(line.hsnCode.value_or(QString()), Qt::AlignRight));
        cells.push_back(cell(qty(line.quantity), Qt::AlignRight));
        cells.push_back(cell(line.unit.value_or(QString()), Qt::AlignRight));
        cells.push_back(cell(a.fx(line.fxPrice, line.price), Qt::AlignRight));
        if (anyLineDiscount) {
            // A line without a discount still gets a cell, an empty one; leaving it out would
            // shift the cells after it one column to the left.
            cells.push_back(cell(line.discountAmount > 0 ? a.m(line.discountAmount) + QStringLiteral(" (")
                                         + wholeOrDecimal(line.discountPct) + QStringLiteral("%)")
                                                         : QString(),
                                 Qt::AlignRight));
        }
        if (hasTax) {
            // One figure for all the tax on the line, cess included, with the rates added in the
            // same way: GST at 18 and cess at 2 show as 20 percent. A line with neither has an
            // empty cell.
            cells.push_back(cell(line.gstRate > 0 || line.cess > 0
                                     ? a.m(line.cgst + line.sgst + line.igst + line.cess)
                                         + QStringLiteral(" (") + wholeOrDecimal(line.gstRate + line.cessRate)
                                         + QStringLiteral("%)")
                                     : QString(),
                                 Qt::AlignRight));
        }
        cells.push_back(cell(a.fx(line.fxAmount, line.amount), Qt::AlignRight));
        items->rows.push_back(std::move(cells));
    }
    doc.add(items);
    if (hasTax && invoice.pricesIncludeTax)
        doc.add(column({space(3), text(QStringLiteral("Unit prices are inclusive of GST."), plain(9))}));
    doc.add(space(10));

    // Words and totals.
    std::vector<ElementPtr> left;
    // The words are made from the rupee total, so they are written just for a document printed in
    // rupees. One in another currency states its rate and the rupee total instead.
    if (!a.rate) {
        left.push_back(style.heading(kind.documentTitle + QStringLiteral(" Amount In Words")));
        left.push_back(text(amountInWords(invoice.total), plain()));
    } else {
        const QString code = invoice.currencyCode.value_or(QString());
        left.push_back(style.heading(QStringLiteral("Currency")));
        left.push_back(text(QStringLiteral("Amounts are in ") + code + QStringLiteral(". 1 ") + code
                                + QStringLiteral(" = ") + money(a.rate),
                            plain()));
        left.push_back(text(QStringLiteral("Booked in INR: ") + money(invoice.total), plain()));
    }
    if (invoice.description && !invoice.description->isEmpty()) {
        left.push_back(space(8));
        left.push_back(style.heading(QStringLiteral("Description")));
        left.push_back(text(*invoice.description, plain()));
    }
    // The rows print figures stored on the invoice and nothing here adds them up, so a row left
    // out changes no total. Rows whose amount is zero are mostly skipped to keep the column short.
    std::vector<ElementPtr> totals;
    if (hasTax)
        totals.push_back(totalRow(QStringLiteral("Taxable Amount"), a.m(invoice.taxableAmount)));
    else
        totals.push_back(totalRow(QStringLiteral("Sub Total"), a.m(invoice.subtotal)));
    if (invoice.discountAmount > 0) {
        QString label = QStringLiteral("Discount");
        // The rate joins the label when it is a positive whole number: 10 is shown, while 12.5
        // leaves the label as plain "Discount".
        if (invoice.discountPct > 0 && invoice.discountPct == std::round(invoice.discountPct))
            label += QStringLiteral(" (") + numText(invoice.discountPct) + QStringLiteral("%)");
        totals.push_back(totalRow(label, a.m(invoice.discountAmount)));
    }
    if (invoice.cgst > 0)
        totals.push_back(totalRow(QStringLiteral("CGST"), a.m(invoice.cgst)));
    if (invoice.sgst > 0)
        totals.push_back(totalRow(QStringLiteral("SGST"), a.m(invoice.sgst)));
    if (invoice.igst > 0)
        totals.push_back(totalRow(QStringLiteral("IGST"), a.m(invoice.igst)));
    if (hasCess)
        totals.push_back(totalRow(QStringLiteral("Cess"), a.m(invoice.cess)));
    for (const InvoiceCharge &charge : invoice.charges)
        totals.push_back(totalRow(charge.name, a.m(charge.amount)));
    if (invoice.tcsAmount > 0)
        totals.push_back(totalRow(QStringLiteral("TCS (") + numText(invoice.tcsRate) + QStringLiteral("%)"),
                                  a.m(invoice.tcsAmount)));
    // Tested against zero and not for being positive, because a bill can be rounded down as well
    // as up. In rupees it is written by numText, unlike the money rows around it.
    if (invoice.roundOff != 0) {
        totals.push_back(totalRow(QStringLiteral("Round off"),
                                  a.rate ? a.symbol + QLatin1Char(' ')
                                          + QString::number(invoice.roundOff / *a.rate, 'f', 2)
                                         : numText(invoice.roundOff)));
    }
    totals.push_back(style.total(a.fx(invoice.fxTotal, invoice.total)));
    // TDS and loyalty points stand below the total, as notes to it and not as steps towards it.
    if (invoice.tdsAmount > 0)
        totals.push_back(
            totalRow(QStringLiteral("TDS (") + numText(invoice.tdsRate) + QStringLiteral("%) held back"),
                     a.m(invoice.tdsAmount)));
    if (invoice.loyaltyAmount > 0)
        totals.push_back(totalRow(QStringLiteral("Loyalty points (")
                                      + QString::number(invoice.loyaltyRedeemed) + QLatin1Char(')'),
                                  a.m(invoice.loyaltyAmount)));
    if (carriesPayments(kind)) {
        // With no payment or one, a single row shows the amount received, even if it is zero. From
        // two payments on, each has its own row with its mode in the label.
        if (invoice.payments.size() < 2) {
            totals.push_back(totalRow(kind.paidLabel, a.fx(invoice.fxReceived, invoice.received)));
        } else {
            for (const PaymentPart &part : invoice.payments)
                totals.push_back(
                    totalRow(kind.paidLabel + QStringLiteral(" (") + modeLabel(part.mode) + QLatin1Char(')'),
                             a.fx(part.fxAmount, part.amount)));
        }
        if (invoice.linkedAmount > 0)
            totals.push_back(totalRow(kind.paidLabel + QStringLiteral(" later"), a.m(invoice.linkedAmount)));
        totals.push_back(totalRow(QStringLiteral("Balance"), a.fx(invoice.fxBalance, invoice.balance), true));
        // The mode has a row of its own just when something was received and the rows above do not
        // name the modes already.
        if (invoice.received > 0 && invoice.payments.size() < 2)
            totals.push_back(totalRow(QStringLiteral("Payment Mode"), invoice.paymentLabel));
    }
    const ElementPtr wordsAndTotals =
        row({flex(column(std::move(left)), 3), fixed(space(0), 24), flex(column(std::move(totals)), 2)});

    // Tax summary by rate.
    std::map<double, std::array<double, 4>> byRate; // taxable, cgst, sgst, igst
    for (const InvoiceLine &line : invoice.lines) {
        if (line.gstRate <= 0)
            continue;
        // A rate met for the first time starts with four zeros, as the map value-initialises a new
        // entry.
        auto &sums = byRate[line.gstRate];
        sums[0] += line.taxableValue;
        sums[1] += line.cgst;
        sums[2] += line.sgst;
        sums[3] += line.igst;
    }
    const ElementPtr codes = paymentAndIrn(invoice, firm);
    const QString terms = print::printedTerms(firm, kind);
    std::shared_ptr<Grid> summary;
    std::vector<double> summaryNeeds; // each column's widest cell, padded
    double summaryWidth = 0; // the summary's widest cells side by side: no heading or figure in it wraps
    if (!byRate.empty()) {
        summary = std::make_shared<Grid>();
        tableLook(*summary);
        QStringList heads {QStringLiteral("GST Rate"), QStringLiteral("Taxable Amount")};
        // IGST takes the place of the CGST and SGST pair, so the summary has four columns between
        // states and five within one. The rows below branch on the same flag and must go on doing
        // so.
        if (invoice.interState)
            heads << QStringLiteral("IGST");
        else
            heads << QStringLiteral("CGST") << QStringLiteral("SGST");
        heads << QStringLiteral("Total Tax");
        for (const QString &h : heads) {
            summary->columns.push_back({GridColumn::Size::flex, 1, Qt::AlignRight});
            summary->header.push_back(cell(h, Qt::AlignHCenter, headText));
        }
        for (const auto &[rate, sums] : byRate) {
            std::vector<ElementPtr> cells {cell(wholeOrDecimal(rate) + QLatin1Char('%'), Qt::AlignRight),
                                           cell(a.m(sums[0]), Qt::AlignRight)};
            if (invoice.interState) {
                cells.push_back(cell(a.m(sums[3]), Qt::AlignRight));
            } else {
                cells.push_back(cell(a.m(sums[1]), Qt::AlignRight));
                cells.push_back(cell(a.m(sums[2]), Qt::AlignRight));
            }
            // Adds all three taxes whichever columns are shown. Cess is not among the sums, so
            // this can be less than the tax in the item table.
            cells.push_back(cell(a.m(sums[1] + sums[2] + sums[3]), Qt::AlignRight));
            summary->rows.push_back(std::move(cells));
        }
        // A column needs its widest cell, heading included, plus the padding on both sides: a
        // widest text of 60 with 6 and 6 makes 72, and five such columns make a summary 360 wide.
        // Every row must have as many cells as there are columns.
        for (size_t c = 0; c < summary->columns.size(); ++c) {
            double widest = summary->header[c]->naturalWidth();
            for (const auto &cells : summary->rows)
                widest = std::max(widest, cells[c]->naturalWidth());
            summaryNeeds.push_back(widest + summary->cellPadding.left() + summary->cellPadding.right());
            summaryWidth += summaryNeeds.back();
        }
    }
    const ElementPtr summaryHeading =
        column({space(14), style.heading(QStringLiteral("Tax Summary")), space(4)});
    const ElementPtr termsBlock = terms.isEmpty()
        ? nullptr
        : column({space(14), style.heading(QStringLiteral("Terms and Conditions")), text(terms, plain())});
    const ElementPtr signatureBlock = column({space(28), signature(firm, options.signature)}, Cross::right);

    // The closing blocks side by side: the summary, the terms and the codes at the left, the signature at the
    // bottom right beside them (a UPI code alone stands above it). Stacked, a short bill's signature and the
    // summary's last row took a second page of their own while page 1 had room for them beside each other.
    // A closing block this way is one piece: it moves to the next page whole.
    std::vector<ElementPtr> closingLeft;
    if (summary)
        closingLeft.push_back(column({summaryHeading, summary}));
    if (termsBlock)
        closingLeft.push_back(termsBlock);
    const double width = doc.contentWidth();
    // Codes that take up to a quarter of the width go above the signature at the right; wider ones
    // join the left column. On a width of 520 the limit is 130.
    const bool codesAtRight = codes && codes->naturalWidth() <= width / 4;
    if (codes && !codesAtRight)
        closingLeft.push_back(codes);
    // With nothing for the left side there is nothing to set beside the signature. A narrow code
    // alone ends up here too and is placed by the stacked layout below.
    if (!closingLeft.empty()) {
        const ElementPtr side = codesAtRight ? column({codes, signatureBlock}, Cross::right) : signatureBlock;
        constexpr double gap = 24;
        // What is left for the summary, terms and wide codes: a width of 520 with a side of 150
        // leaves 346, so a summary of 330 fits and one of 360 does not.
        const double leftWidth = width - gap - side->naturalWidth();
        const ElementPtr closing =
            row({flex(column(closingLeft)), fixed(space(0), gap), natural(side)}, RowAlign::bottom);
        const double pageHeight = setup.pageSize.height() - setup.margins.top() - setup.margins.bottom();
        // The side may take up to two fifths of the width, and the summary has to fit into the
        // rest without wrapping. Without a summary its width is 0, so the second test then asks
        // nothing of the terms or codes.
        if (side->naturalWidth() <= width * 0.4 && summaryWidth <= leftWidth) {
            // Narrowed, the summary's columns share its width by what they hold, so that none wraps.
            for (size_t c = 0; summary && c < summary->columns.size(); ++c)
                summary->columns[c].value = summaryNeeds[c];
            // The row moves to the next page whole, so a taller one could leave more than half a
            // page blank. If it fails here nothing has been added to the document yet, and the
            // stacked layout starts afresh.
            if (closing->height(width) <= pageHeight / 2) {
                doc.add(wordsAndTotals);
                doc.add(closing);
                return doc.render();
            }
        }
    }

    // Stacked (a wide signature, a long summary or long terms): the closing blocks keep together, so that the
    // signature never stands on a page alone; without terms or codes it keeps with what comes before it (the
    // tax summary's last row, else the totals).
    constexpr auto kept = FlowDocument::Keep::withNext;
    constexpr auto free = FlowDocument::Keep::free;
    // True when the signature is all that follows the totals and the summary, so one of those has
    // to hold on to it.
    const bool closingAlone = terms.isEmpty() && !codes;
    doc.add(wordsAndTotals, !summary && closingAlone ? kept : free);
    if (summary) {
        // Back to equal shares: the widths for the narrow layout may have been set above before
        // its height turned out too great.
        for (GridColumn &column : summary->columns)
            column.value = 1;
        // The heading stays with the table, which is free to part from the terms or codes after it
        // but not from a signature that follows it directly.
        doc.add(summaryHeading, kept);
        doc.add(summary, closingAlone ? kept : free);
    }
    // The terms hold on to the block after them, which is the row of codes and signature or the
    // signature alone.
    if (termsBlock)
        doc.add(termsBlock, kept);
    // The payment and e-invoice codes stand at the left of the signature, not above it.
    if (codes)
        doc.add(row({flex(codes), fixed(space(0), 24), natural(signatureBlock)}));
    else
        doc.add(signatureBlock);
    return doc.render();
}

} // namespace orvane
