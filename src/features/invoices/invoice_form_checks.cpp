/*
 * Checks the form before a save and turns it into the JSON that is sent. firstIssue() walks the
 * fields in a fixed order and returns at the first problem, with a key that tells the editor what
 * to mark and a message for the user. body() reads the same state and builds the document, leaving
 * out parts whose setting is off or which do not apply to this kind. save() calls firstIssue()
 * first and body() only when it found nothing, so body() relies on those checks and does not
 * report bad text itself.
 */
#include "features/invoices/invoice_form_cubit.h"

#include "data/doc_math/compute_doc.h"
#include "data/models/money.h"
#include "data/models/payment_modes.h"
#include "shared/format.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// The key uses the line's uid, which stays with the line, while the message uses its position `n`,
// which the user can count on screen.
FormIssue rowIssue(const LineDraft &line, qsizetype n, const QString &rest)
{
    return FormIssue {QStringLiteral("row:") + QString::number(line.uid),
                      QStringLiteral("Row ") + QString::number(n) + QStringLiteral(": ") + rest};
}

// Gives a missing value as an explicit JSON null, so the key is still present in the object.
QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Whether the quantity has no more than `decimals` decimal places (within a millionth).
bool fitsDecimals(double quantity, qint64 decimals)
{
    // The setting is held to 0 to 3 places. With 2 places, 1.25 scales to 125 and fits; with 1
    // place it scales to 12.5, which is 0.5 from a whole number and fails. The small tolerance
    // lets 0.29 pass at 2 places, although the product comes out just under 29.
    const qint64 d = std::clamp<qint64>(decimals, 0, 3);
    const double scaled = quantity * std::pow(10.0, static_cast<double>(d));
    return std::abs(scaled - std::round(scaled)) <= 0.000001;
}

} // namespace

// Order matters twice: it decides which message the user sees first, and later checks use values
// that earlier ones have proved readable, such as the dereferenced quantity in the serial number
// check.
std::optional<FormIssue> InvoiceFormCubit::firstIssue() const
{
    const InvoiceFormState &s = state();
    const InvoiceKind &kind = s.kind;
    const bool payment = s.isPaymentKind();

    // 1–3: number and party.
    if (kind.type != QLatin1String("purchase") && s.number.trimmed().isEmpty())
        return FormIssue {QStringLiteral("number"),
                          QStringLiteral("Enter the ") + kind.numberLabel.toLower().remove(QLatin1Char('.'))
                              + QLatin1Char('.')};
    // A cash document needs no party. Otherwise a saved party must be picked: a typed name without
    // an id gets its own message, so the user learns that typing alone is not enough.
    if (!s.isCash && !s.partyId) {
        const QString name = s.partyName.trimmed();
        if (!name.isEmpty())
            return FormIssue {
                QStringLiteral("party"),
                QLatin1Char('"') + name
                    + QStringLiteral("\" is not a saved party. Pick one from the list or add it "
                                     "first.")};
        return FormIssue {QStringLiteral("party"),
                          QStringLiteral("Select a ") + kind.partyLabel.toLower() + QLatin1Char('.')};
    }

    // 4–13: lines.
    bool anyLine = false;
    // Blank rows are allowed beside filled ones, since body() skips them, but at least one row
    // must hold something.
    for (const LineDraft &line : s.lines)
        anyLine = anyLine || !line.isBlank();
    if (!anyLine)
        return FormIssue {QStringLiteral("items"), QStringLiteral("Add at least one item.")};
    const qint64 decimals = s.settings.quantityDecimals;
    for (qsizetype i = 0; i < s.lines.size(); ++i) {
        const LineDraft &line = s.lines[i];
        // Counted over all rows, blank ones included, so a mistake below one blank row is reported
        // as "Row 2".
        const qsizetype n = i + 1;
        if (line.isBlank())
            continue;
        if (line.name.trimmed().isEmpty())
            return rowIssue(line, n, QStringLiteral("enter the item name."));
        // Text that does not parse and a quantity of 0 or less share one message; past this point
        // `quantity` holds a value.
        const std::optional<double> quantity = parseNum(line.qty);
        if (!quantity || *quantity <= 0)
            return rowIssue(line, n, QStringLiteral("enter a quantity greater than 0."));
        if (!fitsDecimals(*quantity, decimals)) {
            if (decimals != 0)
                return rowIssue(line, n,
                                QStringLiteral("quantity can have at most ") + QString::number(decimals)
                                    + QStringLiteral(" decimal places."));
            return rowIssue(line, n, QStringLiteral("quantity must be a whole number."));
        }
        // An empty price is accepted and goes out as 0. Text that is present must parse and must
        // not be negative.
        const std::optional<double> price = parseNum(line.price);
        if (!line.price.trimmed().isEmpty() && (!price || *price < 0))
            return rowIssue(line, n, QStringLiteral("enter a valid price."));
        const std::optional<double> pct = parseNum(line.discountPct);
        // Discount text is tested for readability in the mode the line uses, so an unreadable per
        // cent does not stop a line discounted by amount.
        const bool unreadablePct = !line.discountByAmount && !line.discountPct.trimmed().isEmpty() && !pct;
        if (unreadablePct
            || (line.discountByAmount && !line.discountAmount.trimmed().isEmpty()
                && !parseNum(line.discountAmount)))
            return rowIssue(line, n, QStringLiteral("enter a valid discount."));
        if (pct && (*pct < 0 || *pct > 100))
            return rowIssue(line, n, QStringLiteral("discount must be between 0 and 100%."));
        // An empty amount counts as 0. On a line with a gross of 500, a discount of 500 passes and
        // 501 is refused.
        if (parseNum(line.discountAmount).value_or(0) > line.gross())
            return rowIssue(line, n, QStringLiteral("discount is more than the amount."));
        const QStringList serials = line.serials();
        // Serial numbers are optional, but once one is entered there must be one per unit:
        // quantity 3 with 2 numbers fails. A fractional quantity such as 2.5 can never match a
        // count.
        if (s.settings.serialTrackingEnabled && payment && !serials.isEmpty() && serials.size() != *quantity)
            return rowIssue(line, n,
                            QStringLiteral("enter one serial number per unit (quantity ") + numText(*quantity)
                                + QStringLiteral(", serial numbers ") + QString::number(serials.size())
                                + QStringLiteral(")."));
        const std::optional<double> mrp = parseNum(line.mrp);
        if (!line.mrp.trimmed().isEmpty() && (!mrp || *mrp < 0))
            return rowIssue(line, n, QStringLiteral("enter a valid MRP."));
        // The cess rate is kept as a number or nothing, so text that could not be read shows up in
        // this flag instead.
        if (line.cessUnreadable)
            return rowIssue(line, n, QStringLiteral("enter a valid cess rate."));
    }

    // 14–17: bill discount, charges, TCS and TDS.
    if (!s.extras.billDiscount.trimmed().isEmpty()) {
        // The upper limit applies to per cents only: 150 is refused as a per cent but accepted
        // here as an amount.
        const std::optional<double> discount = parseNum(s.extras.billDiscount);
        const bool bad = !discount || *discount < 0 || (s.extras.billDiscountIsPct && *discount > 100);
        if (bad)
            return FormIssue {QStringLiteral("billDiscount"),
                              s.extras.billDiscountIsPct
                                  ? QStringLiteral("The bill discount must be between 0 and 100%.")
                                  : QStringLiteral("Enter a valid bill discount.")};
    }
    // A row with neither name nor amount is ignored. With one of them filled the other is
    // required, though an amount of 0 passes and body() then leaves that charge out.
    for (const ChargeDraft &charge : s.extras.charges) {
        const bool blank = charge.name.trimmed().isEmpty() && charge.amount.trimmed().isEmpty();
        if (blank)
            continue;
        if (charge.name.trimmed().isEmpty())
            return FormIssue {QStringLiteral("charges"), QStringLiteral("Name each additional charge.")};
        const std::optional<double> amount = parseNum(charge.amount);
        if (!amount || *amount < 0)
            return FormIssue {QStringLiteral("charges"),
                              QStringLiteral("Enter the amount of \"") + charge.name.trimmed()
                                  + QStringLiteral("\".")};
    }
    // Both rates follow the same rule, with TCS reported before TDS. Blank means not used, and 0
    // and 30 are both accepted.
    for (const auto &[label, text] : {std::pair {QStringLiteral("TCS"), s.extras.tcsRate},
                                      std::pair {QStringLiteral("TDS"), s.extras.tdsRate}}) {
        if (text.trimmed().isEmpty())
            continue;
        const std::optional<double> rate = parseNum(text);
        if (!rate || *rate < 0 || *rate > 30)
            return FormIssue {QStringLiteral("tax"), label + QStringLiteral(" must be between 0 and 30%.")};
    }

    // 18–20: loyalty points.
    if (s.showLoyalty() && !s.extras.loyaltyRedeem.trimmed().isEmpty()) {
        const std::optional<double> points = parseNum(s.extras.loyaltyRedeem);
        // Comparing with the truncated value refuses fractions: 12 passes, 12.5 does not.
        if (!points || *points < 0 || *points != std::trunc(*points))
            return FormIssue {QStringLiteral("loyalty"),
                              QStringLiteral("Enter the loyalty points to redeem as a whole number.")};
        if (*points > static_cast<double>(s.loyaltyAvailable()))
            return FormIssue {QStringLiteral("loyalty"),
                              QStringLiteral("The customer has only ") + QString::number(s.loyaltyAvailable())
                                  + QStringLiteral(" loyalty points.")};
        // The points and the TDS together must fit in the bill. With a total of 1000 and TDS of
        // 10, points worth 990 pass and points worth 995 are refused.
        if (s.loyaltyAmount() + s.doc().tds > s.total())
            return FormIssue {QStringLiteral("loyalty"),
                              QStringLiteral("The points redeemed are worth more than the bill.")};
    }

    // 21–28: what is received or paid.
    const double total = s.total();
    // The typed amount is checked only where it is in use; cash documents and those marked as
    // received in full skip it.
    if (payment && !s.isCash && !s.receivedInFull && !s.received.trimmed().isEmpty()) {
        const std::optional<double> received = parseNum(s.received);
        if (!received || *received < 0)
            return FormIssue {QStringLiteral("received"),
                              QStringLiteral("Enter a valid ") + kind.paidLabel.toLower()
                                  + QStringLiteral(" amount.")};
        if (*received > total)
            return FormIssue {QStringLiteral("received"),
                              kind.paidLabel + QStringLiteral(" amount cannot be more than the total.")};
    }
    if (payment) {
        for (const PartDraft &part : s.extraParts) {
            const std::optional<double> amount = parseNum(part.amount);
            // An extra payment must be above 0, unlike the first one, which may be left empty.
            if (!amount || *amount <= 0)
                return FormIssue {
                    QStringLiteral("payments"),
                    QStringLiteral("Enter the amount of each payment, or remove the empty one.")};
            // An account is demanded only when the firm has some to choose from. An empty id
            // counts as no choice.
            if (modeUsesBank(part.mode) && !s.bankAccounts.isEmpty()
                && (!part.bankAccountId || part.bankAccountId->isEmpty()))
                return FormIssue {QStringLiteral("payments"), QStringLiteral("Select the bank account.")};
        }
        const QString tooMuch = QStringLiteral("The payments add up to more than the total.");
        // The extra payments alone are measured first, even for cash or received in full, where
        // the check after this one does not run.
        if (s.extraPartsTotal() > total)
            return FormIssue {QStringLiteral("payments"), tooMuch};
        // Adds the typed first amount. With a total of 1000, extras of 400 pass the check above,
        // but together with 700 received they make 1100 and are refused.
        if (!s.extraParts.isEmpty() && !s.isCash && !s.receivedInFull
            && parseNum(s.received).value_or(0) + s.extraPartsTotal() > total)
            return FormIssue {QStringLiteral("payments"), tooMuch};
        // Counts money linked to the document elsewhere and the deductions as well. With a total
        // of 1000, 300 linked and no deductions, up to 700 can be entered here.
        if (s.receivedValue() + s.linkedAmount + s.deductions() > total)
            return FormIssue {QStringLiteral("received"),
                              QStringLiteral("Payments of ") + money(s.linkedAmount)
                                  + QStringLiteral(" are already linked to this ") + kind.label.toLower()
                                  + QStringLiteral("; reduce the amount ") + kind.paidLabel.toLower()
                                  + QStringLiteral(" here.")};
        // The first payment's account matters only when that payment carries money.
        if (s.firstPartValue() > 0) {
            if (const std::optional<QString> problem =
                    bankAccountProblem(s.paymentMode, s.bankAccountId, s.bankAccounts))
                return FormIssue {QStringLiteral("payments"), *problem};
        }
    }

    // 29: exchange rate.
    if (s.currencyCode) {
        // loaded() divides stored figures by the exchange rate, so a foreign document must have
        // one above 0.
        const std::optional<double> rate = parseNum(s.exchangeRate);
        if (!rate || *rate <= 0)
            return FormIssue {QStringLiteral("currency"),
                              QStringLiteral("Enter the exchange rate for ") + *s.currencyCode
                                  + QLatin1Char('.')};
    }
    return std::nullopt;
}

// Call it after firstIssue() has returned nothing. Fallbacks to 0 then stand for number fields
// left empty, not for text that failed to parse.
QJsonObject InvoiceFormCubit::body() const
{
    const InvoiceFormState &s = state();
    const FirmSettings &settings = s.settings;
    const bool payment = s.isPaymentKind();
    QJsonObject out;
    out.insert(QStringLiteral("type"), s.kind.type);
    // Editing wins over converting: with both ids set, the document is saved as an edit and the
    // source is not mentioned.
    if (m_convertId && !m_editId)
        out.insert(QStringLiteral("fromDocumentId"), *m_convertId);
    out.insert(QStringLiteral("number"), s.number.trimmed());
    out.insert(QStringLiteral("invoiceDate"), s.date);
    out.insert(QStringLiteral("isCash"), s.isCash);
    out.insert(QStringLiteral("partyId"), orNull(s.partyId));
    out.insert(QStringLiteral("partyName"), s.partyName.trimmed());
    out.insert(QStringLiteral("phone"), s.phone.trimmed());
    out.insert(QStringLiteral("billingAddress"), s.billingAddress.trimmed());
    out.insert(QStringLiteral("stateOfSupply"), orNull(s.stateOfSupply));
    out.insert(QStringLiteral("roundOff"), s.roundOff);
    out.insert(QStringLiteral("pricesIncludeTax"), s.pricesIncludeTax);
    out.insert(QStringLiteral("received"), s.receivedValue());
    out.insert(QStringLiteral("paymentMode"), s.paymentMode);
    // For kinds without payments this is a JSON null rather than an absent key.
    out.insert(QStringLiteral("bankAccountId"), payment ? orNull(s.bankAccountId) : QJsonValue());
    // One payment is fully described by received, paymentMode and bankAccountId. The list is added
    // once there are extra payments, and then repeats the first as its opening entry: 700 first
    // and 300 extra give two entries. A first payment of 0 is left out.
    if (payment && !s.extraParts.isEmpty()) {
        QJsonArray parts;
        const double first = s.firstPartValue();
        if (first > 0)
            parts.append(QJsonObject {{QStringLiteral("mode"), s.paymentMode},
                                      {QStringLiteral("bankAccountId"), orNull(s.bankAccountId)},
                                      {QStringLiteral("amount"), first}});
        for (const PartDraft &part : s.extraParts)
            parts.append(QJsonObject {{QStringLiteral("mode"), part.mode},
                                      {QStringLiteral("bankAccountId"), orNull(part.bankAccountId)},
                                      {QStringLiteral("amount"), part.value()}});
        out.insert(QStringLiteral("payments"), parts);
    }
    if (s.showGodown())
        out.insert(QStringLiteral("godownId"), orNull(s.extras.godownId));
    const double billDiscount = parseNum(s.extras.billDiscount).value_or(0);
    // The unit picks the key, so a document carries a bill discount as a per cent or as an amount,
    // never both.
    if (settings.billDiscountEnabled && billDiscount > 0)
        out.insert(s.extras.billDiscountIsPct ? QStringLiteral("discountPct")
                                              : QStringLiteral("discountAmount"),
                   billDiscount);
    // With the setting on, the key is sent even when no charge qualifies, as an empty array.
    if (settings.additionalChargesEnabled) {
        QJsonArray charges;
        for (const ChargeDraft &charge : s.extras.charges) {
            if (!charge.name.trimmed().isEmpty() && charge.value() > 0)
                charges.append(QJsonObject {{QStringLiteral("name"), charge.name.trimmed()},
                                            {QStringLiteral("amount"), charge.value()}});
        }
        out.insert(QStringLiteral("charges"), charges);
    }
    const double tcs = parseNum(s.extras.tcsRate).value_or(0);
    if (s.showTcs() && tcs > 0)
        out.insert(QStringLiteral("tcsRate"), tcs);
    const double tds = parseNum(s.extras.tdsRate).value_or(0);
    if (s.showTds() && tds > 0)
        out.insert(QStringLiteral("tdsRate"), tds);
    if (s.showLoyalty() && s.extras.pointsRedeemed() > 0)
        out.insert(QStringLiteral("loyaltyRedeem"), static_cast<double>(s.extras.pointsRedeemed()));
    // Sent even when empty, as long as the setting is on and the document is not a purchase.
    if (settings.shippingAddressEnabled && !s.kind.isPurchase)
        out.insert(QStringLiteral("shippingAddress"), s.shippingAddress.trimmed());
    if (s.showDueDate() && s.dueDate)
        out.insert(QStringLiteral("dueDate"), *s.dueDate);
    if (s.currencyCode) {
        out.insert(QStringLiteral("currencyCode"), *s.currencyCode);
        // Null cannot occur after firstIssue(), which requires a readable rate whenever a currency
        // is set.
        out.insert(QStringLiteral("exchangeRate"), orNull(parseNum(s.exchangeRate)));
    }
    out.insert(QStringLiteral("description"), s.description.trimmed());

    QJsonArray lines;
    for (const LineDraft &line : s.lines) {
        if (line.isBlank())
            continue;
        QJsonObject json;
        json.insert(QStringLiteral("itemId"), orNull(line.itemId));
        json.insert(QStringLiteral("name"), line.name.trimmed());
        json.insert(QStringLiteral("quantity"), orNull(parseNum(line.qty)));
        json.insert(QStringLiteral("unit"), orNull(line.unit));
        json.insert(QStringLiteral("price"), parseNum(line.price).value_or(0));
        // The amount is limited to between 0 and the line's gross. As with the bill discount, only
        // the mode in use is sent.
        if (line.discountByAmount)
            json.insert(QStringLiteral("discountAmount"),
                        clampTo(parseNum(line.discountAmount).value_or(0), 0, line.gross()));
        else
            json.insert(QStringLiteral("discountPct"), parseNum(line.discountPct).value_or(0));
        json.insert(QStringLiteral("gstRate"), orNull(line.gstRate));
        json.insert(QStringLiteral("hsnCode"), orNull(line.hsnCode));
        // Cess needs both its own setting and GST switched on, and a rate of 0 is left out.
        if (settings.cessEnabled && s.gstEnabled && line.cessRate.value_or(0) > 0)
            json.insert(QStringLiteral("cessRate"), *line.cessRate);
        if (settings.batchTrackingEnabled && !line.batchNo.trimmed().isEmpty())
            json.insert(QStringLiteral("batchNo"), line.batchNo.trimmed());
        if (settings.batchTrackingEnabled && line.expiryDate)
            json.insert(QStringLiteral("expiryDate"), *line.expiryDate);
        // Unlike cess, an MRP of 0 is sent, because the test is whether the text parses.
        if (settings.mrpEnabled && parseNum(line.mrp))
            json.insert(QStringLiteral("mrp"), *parseNum(line.mrp));
        const QStringList serials = line.serials();
        // The numbers are joined again from the parsed list, so they go out in one uniform form,
        // such as "A1, A2".
        if (settings.serialTrackingEnabled && payment && !serials.isEmpty())
            json.insert(QStringLiteral("serialNos"), serials.join(QStringLiteral(", ")));
        lines.append(json);
    }
    out.insert(QStringLiteral("lines"), lines);
    return out;
}

} // namespace orvane
