/*
 * Works out the stored figures of a document from its lines and posts their effect on stock, on
 * the party's balance and on its loyalty points. work() calculates in the document's own currency
 * through computeDoc() and converts each figure to the home currency as it stores it. settle() and
 * post() read those stored figures, so work() has to run before them. post() hands the old and new
 * versions to move(), which writes items, movements and parties through the shared store. An
 * edited document must go through work() while the store still holds its earlier version, since
 * checkRedemption() reads it.
 */
#include "document_rules.h"

#include "http_types.h"
#include "stock_figures.h"
#include "store.h"

#include "data/doc_math/compute_doc.h"
#include "data/models/money.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace orvane::devserver {

namespace {

// A missing key, a non-numeric value (the string "12" too) or a non-finite number reads as 0, so
// no NaN can spread through the sums.
double num(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() && std::isfinite(value.toDouble()) ? value.toDouble() : 0.0;
}

// Keeps "not given" apart from zero: an explicit discountPct of 0 still wins over a
// discountAmount, a missing one does not.
std::optional<double> optNum(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// These four kinds carry received money and TDS, and move stock and balances. Other kinds get
// neither, and start with the status "open".
bool isPaymentKind(const QString &type)
{
    return type == QLatin1String("sale") || type == QLatin1String("purchase")
        || type == QLatin1String("credit_note") || type == QLatin1String("debit_note");
}

// Stock: a sale and a debit note take goods out, a purchase and a credit note bring them in.
double stockSign(const QString &type)
{
    // An unknown type falls to -1 here as in balanceSign(), so callers check isPaymentKind()
    // first.
    return type == QLatin1String("purchase") || type == QLatin1String("credit_note") ? 1.0 : -1.0;
}

// The party's balance (what it owes the firm): a sale and a debit note raise it, a purchase and a credit
// note lower it.
double balanceSign(const QString &type)
{
    return type == QLatin1String("sale") || type == QLatin1String("debit_note") ? 1.0 : -1.0;
}

const QString kMovements = s("stock-movements");

} // namespace

DocumentRules::DocumentRules(Store &store)
    : m_store(store)
{ }

void DocumentRules::work(const QString &firmId, QJsonObject &record)
{
    // Every figure comes from the lines (and charges): a document without lines comes to nothing, whatever
    // figures it was sent with.
    const QJsonObject firm = m_store.firm(firmId).value_or(QJsonObject());
    const QJsonObject settings = firm.value(s("settings")).toObject();
    const QString type = record.value(s("type")).toString();
    const bool payment = isPaymentKind(type);

    const QString currency = record.value(s("currencyCode")).toString();
    const double rate = num(record, "exchangeRate");
    // A currency code without a positive rate cannot be converted, so both fields are dropped and
    // the figures count as home currency.
    const bool foreign = !currency.isEmpty() && rate > 0;
    if (!foreign) {
        record.remove(s("currencyCode"));
        record.remove(s("exchangeRate"));
    }
    // At a rate of 80, a figure of 12.5 is stored as 1000; a home-currency figure passes through
    // unchanged.
    const auto home = [foreign, rate](double figure) {
        return foreign ? roundMoney(figure * rate) : figure;
    };

    // Lines in the document's own currency.
    QJsonArray lines = record.value(s("lines")).toArray();
    QList<DocLineInput> inputs;
    for (const QJsonValue &value : lines) {
        const QJsonObject line = value.toObject();
        const double gross = roundMoney(num(line, "quantity") * num(line, "price"));
        // The amount wins over the percentage whenever its key is present. Either way the discount
        // stays between 0 and the gross: 150 off a gross of 100 becomes 100, and 12.5 percent of
        // 80 gives 10.
        const double discount = line.contains(s("discountAmount"))
            ? clampTo(num(line, "discountAmount"), 0, gross)
            : clampTo(roundMoney(gross * num(line, "discountPct") / 100), 0, gross);
        // One input for each line, in the same order: the loop over the results below pairs them
        // by index.
        inputs.append({gross, discount, num(line, "gstRate"), num(line, "cessRate")});
    }
    const std::optional<double> billPct = optNum(record, "discountPct");
    // The bill's amount is read only when no percentage was given, so computeDoc() gets at most
    // one of the two.
    const std::optional<double> billAmount = billPct ? std::nullopt : optNum(record, "discountAmount");
    double charges = 0;
    QJsonArray storedCharges;
    for (const QJsonValue &value : record.value(s("charges")).toArray()) {
        QJsonObject charge = value.toObject();
        // The sum stays in the document's currency for computeDoc(), while the stored charge takes
        // the converted amount.
        charges += num(charge, "amount");
        charge.insert(s("amount"), home(num(charge, "amount")));
        storedCharges.append(charge);
    }
    charges = roundMoney(charges);
    const QJsonValue roundValue = record.value(s("roundOff"));
    // On the way in this is a choice, given as a boolean or as a number where anything but 0 means
    // yes. The same key is overwritten below with the amount of the rounding.
    const bool roundToWhole = roundValue.isBool() ? roundValue.toBool() : roundValue.toDouble() != 0;
    const double tcsRate = num(record, "tcsRate");
    const double tdsRate = num(record, "tdsRate");
    const DocTotals totals =
        computeDoc(inputs, billAmount, billPct, record.value(s("pricesIncludeTax")).toBool(), roundToWhole,
                   tcsRate, charges, tdsRate);

    const QString firmState = firm.value(s("stateCode")).toString();
    const QString supply = record.value(s("stateOfSupply")).toString();
    // Both states must be known and differ. With either one missing the tax is split as within the
    // state.
    const bool interState = !supply.isEmpty() && !firmState.isEmpty() && supply != firmState;
    double cgst = 0, sgst = 0, igst = 0, cess = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QJsonObject line = lines[i].toObject();
        const DocLine &figures = totals.lines[i];
        const DocLineInput &in = inputs[i];
        // Converted before it is split, so that the two halves add up to the home-currency tax.
        const double tax = home(figures.tax);
        double lineCgst = 0, lineSgst = 0, lineIgst = 0;
        if (interState) {
            lineIgst = tax;
        } else {
            lineCgst = roundMoney(tax / 2);
            // SGST takes what CGST left instead of being halved itself, so no cent is lost or
            // gained: when half of 9.01 is rounded to 4.51, SGST gets 4.50.
            lineSgst = roundMoney(tax - lineCgst);
        }
        // The document's taxes are sums of the converted line figures, not a conversion of the
        // sum, so they agree with the lines as stored.
        cgst += lineCgst;
        sgst += lineSgst;
        igst += lineIgst;
        cess += home(figures.cess);
        const double price = num(line, "price");
        line.insert(s("discountAmount"), home(in.discount));
        // Worked back from the limited amount, so the two fields agree: 15 off a gross of 60 gives
        // 25. A gross of 0 would divide by zero.
        line.insert(s("discountPct"), in.gross > 0 ? roundMoney(in.discount / in.gross * 100) : 0.0);
        line.insert(s("taxableValue"), home(figures.taxable));
        line.insert(s("cgst"), lineCgst);
        line.insert(s("sgst"), lineSgst);
        line.insert(s("igst"), lineIgst);
        line.insert(s("cess"), home(figures.cess));
        line.insert(s("amount"), home(figures.amount()));
        // From here price and amount are in the home currency; the fx fields keep the figures of
        // the document's own currency.
        if (foreign) {
            line.insert(s("fxPrice"), price);
            line.insert(s("fxAmount"), figures.amount());
            line.insert(s("price"), home(price));
        }
        // The line is a copy, so its changes reach the array only by this assignment.
        lines[i] = line;
    }

    // Loyalty points: redeemed at the firm's point value, earned per rupees of sale.
    double loyaltyAmount = 0;
    qint64 redeemed = 0, earned = 0;
    // Points need a sale to a named party in the home currency. In other cases both counts stay 0,
    // and a redemption that was asked for is ignored.
    const bool loyalty = settings.value(s("loyaltyEnabled")).toBool() && type == QLatin1String("sale")
        && !record.value(s("partyId")).toString().isEmpty() && !foreign;
    if (loyalty) {
        // The defaults apply only when a setting is absent: one unit of money a point, and one
        // point for each 100. A stored 0 stays 0.
        const double pointValue =
            settings.contains(s("loyaltyPointValue")) ? num(settings, "loyaltyPointValue") : 1.0;
        const double earnPer =
            settings.contains(s("loyaltyEarnPer")) ? num(settings, "loyaltyEarnPer") : 100.0;
        // Only whole points count: 12.9 becomes 12 and a negative number 0. The upper limit keeps
        // the cast within the range of qint64.
        redeemed = static_cast<qint64>(std::trunc(clampTo(num(record, "loyaltyRedeem"), 0.0, 1e12)));
        loyaltyAmount = roundMoney(static_cast<double>(redeemed) * pointValue);
        // TDS is counted together with the points, because both come off the same total.
        if (redeemed > 0)
            checkRedemption(firmId, record, redeemed, loyaltyAmount + (payment ? totals.tds : 0.0),
                            totals.total);
        // Zero or less switches earning off and avoids the division. Points are earned on what is
        // left after redemption: a total of 1050 less 40 at 100 a point gives floor(10.1) = 10.
        if (earnPer > 0)
            earned = static_cast<qint64>(
                clampTo(std::floor((totals.total - loyaltyAmount) / earnPer), 0.0, 2147483648.0));
    }

    const double tds = payment ? totals.tds : 0.0;
    // Capped at the total, so 500 received on a bill of 450 is stored as 450.
    const double received = payment ? clampTo(num(record, "received"), 0, totals.total) : 0.0;
    QJsonArray payments;
    if (payment) {
        for (const QJsonValue &value : record.value(s("payments")).toArray()) {
            QJsonObject part = value.toObject();
            const double amount = num(part, "amount");
            if (foreign)
                part.insert(s("fxAmount"), amount);
            part.insert(s("amount"), home(amount));
            payments.append(part);
        }
    }

    record.insert(s("lines"), lines);
    record.insert(s("charges"), storedCharges);
    record.insert(s("chargesTotal"), home(charges));
    record.insert(s("discountAmount"), home(totals.billDiscount));
    // The lines after their own discounts are the base of the bill's percentage. Lines of 100 and
    // 50 with 10 off one of them make 140, and a bill discount of 7 is then 5 percent.
    const double netSum = [&] {
        double sum = 0;
        for (const DocLineInput &in : inputs)
            sum += roundMoney(in.gross - clampTo(in.discount, 0, in.gross));
        return roundMoney(sum);
    }();
    // A percentage the client gave is stored as sent, not worked back from the rounded discount.
    record.insert(s("discountPct"),
                  billPct ? *billPct : (netSum > 0 ? roundMoney(totals.billDiscount / netSum * 100) : 0.0));
    record.insert(s("subtotal"), home(totals.subtotal()));
    record.insert(s("taxableAmount"), home(totals.taxable()));
    record.insert(s("cgst"), roundMoney(cgst));
    record.insert(s("sgst"), roundMoney(sgst));
    record.insert(s("igst"), roundMoney(igst));
    record.insert(s("cess"), roundMoney(cess));
    record.insert(s("interState"), interState);
    record.insert(s("tcsRate"), tcsRate);
    record.insert(s("tcsAmount"), home(totals.tcs));
    record.insert(s("tdsRate"), payment ? tdsRate : 0.0);
    record.insert(s("tdsAmount"), home(tds));
    record.insert(s("loyaltyRedeemed"), static_cast<double>(redeemed));
    record.insert(s("loyaltyEarned"), static_cast<double>(earned));
    record.insert(s("loyaltyAmount"), loyaltyAmount);
    // The request's field is replaced by loyaltyRedeemed, which is the one that move() and later
    // redemption checks read.
    record.remove(s("loyaltyRedeem"));
    record.insert(s("roundOff"), home(totals.roundOff));
    record.insert(s("total"), home(totals.total));
    record.insert(s("received"), home(received));
    record.insert(s("payments"), payments);
    if (foreign) {
        record.insert(s("fxTotal"), totals.total);
        record.insert(s("fxReceived"), received);
    }
    // An existing status is kept, so working out a document again does not reopen it.
    if (!payment && !record.contains(s("status")))
        record.insert(s("status"), s("open"));
}

void DocumentRules::checkRedemption(const QString &firmId, const QJsonObject &record, qint64 redeemed,
                                    double deducted, double total)
{
    // The party's points, with those this document already took back while it is being edited.
    const QString partyId = record.value(s("partyId")).toString();
    const auto party = m_store.record(firmId, s("parties"), partyId);
    // An unknown party has no points, so a redemption for it is refused.
    double available = party ? num(*party, "loyaltyPoints") : 0.0;
    const auto before = m_store.record(firmId, s("invoices"), record.value(s("id")).toString());
    // The party's count already includes the earlier version. With 30 points now and an earlier
    // version that redeemed 50 and earned 10, 30 + 50 - 10 = 70 are available. If the party was
    // changed, those points belong to the other one and are left out.
    if (before && before->value(s("partyId")).toString() == partyId)
        available += num(*before, "loyaltyRedeemed") - num(*before, "loyaltyEarned");
    if (static_cast<double>(redeemed) > available)
        throwBadRequest(s("The customer has only ") + QString::number(std::max(0.0, available), 'f', 0)
                        + s(" loyalty points."));
    // The half cent absorbs floating-point noise when the points pay the bill exactly.
    if (deducted > total + 0.005)
        throwBadRequest(s("The points redeemed are worth more than the bill."));
}

void DocumentRules::settle(QJsonObject &record)
{
    // Missing fields count as 0. A total of 1000 with 400 received, 10 TDS and 90 linked leaves
    // 500. work() does not set linkedAmount.
    const double balance =
        roundMoney(num(record, "total") - num(record, "received") - num(record, "tdsAmount")
                   - num(record, "loyaltyAmount") - num(record, "linkedAmount"));
    record.insert(s("balance"), balance);
    const double rate = num(record, "exchangeRate");
    // work() removes the rate from a home-currency document, so this is skipped there, and a zero
    // rate never divides.
    if (record.contains(s("fxTotal")) && rate > 0)
        record.insert(s("fxBalance"), roundMoney(balance / rate));
}

// A sign of 1 applies the document and -1 takes it back. Stock is undone from the recorded
// movements, but the balance and points from the document's own figures, so an undo must get the
// same figures that were applied.
void DocumentRules::move(const QString &firmId, const QJsonObject &document, double sign)
{
    const QString type = document.value(s("type")).toString();
    if (!isPaymentKind(type))
        return;
    const QString documentId = document.value(s("id")).toString();
    if (sign < 0) {
        // Undo: the document's movements go, and each item's stock goes back.
        for (const QJsonObject &movement : m_store.records(firmId, kMovements)) {
            if (movement.value(s("documentId")).toString() != documentId)
                continue;
            if (auto item = m_store.record(firmId, s("items"), movement.value(s("itemId")).toString())) {
                // The movement's quantity is signed: a sale of 3 was recorded as -3, so
                // subtracting it puts 3 back. If the item is gone, only the movement is deleted.
                item->insert(s("stockQty"), num(*item, "stockQty") - num(movement, "quantity"));
                refreshStockFigures(*item);
                m_store.updateRecord(firmId, s("items"), *item);
            }
            m_store.deleteRecord(firmId, kMovements, movement.value(s("id")).toString());
        }
    } else {
        for (const QJsonValue &value : document.value(s("lines")).toArray()) {
            const QJsonObject line = value.toObject();
            // Read anew for each line, so that two lines of the same item add up instead of the
            // second overwriting the first.
            auto item = m_store.record(firmId, s("items"), line.value(s("itemId")).toString());
            // Lines without a known item, or with one that is not a product, hold no stock.
            if (!item || item->value(s("type")).toString() != QLatin1String("product"))
                continue;
            const double quantity = stockSign(type) * num(line, "quantity");
            // The documentId is what the undo finds the movement by later.
            QJsonObject movement {{s("id"), Store::newId()},
                                  {s("itemId"), item->value(s("id"))},
                                  {s("type"), type},
                                  {s("quantity"), quantity},
                                  {s("date"), document.value(s("invoiceDate"))},
                                  {s("documentId"), documentId},
                                  {s("notes"), document.value(s("number"))},
                                  {s("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
            m_store.insertRecord(firmId, kMovements, movement);
            item->insert(s("stockQty"), num(*item, "stockQty") + quantity);
            refreshStockFigures(*item);
            m_store.updateRecord(firmId, s("items"), *item);
        }
    }
    const QString partyId = document.value(s("partyId")).toString();
    if (auto party = partyId.isEmpty() ? std::nullopt : m_store.record(firmId, s("parties"), partyId)) {
        // Unlike settle(), this does not subtract linkedAmount. A sale of 1000 with 400 received
        // raises the balance by 600, and its undo lowers it by the same 600.
        const double unpaid = num(document, "total") - num(document, "received") - num(document, "tdsAmount")
            - num(document, "loyaltyAmount");
        party->insert(s("balance"), roundMoney(num(*party, "balance") + sign * balanceSign(type) * unpaid));
        const double points = num(document, "loyaltyEarned") - num(document, "loyaltyRedeemed");
        party->insert(s("loyaltyPoints"), num(*party, "loyaltyPoints") + sign * points);
        m_store.updateRecord(firmId, s("parties"), *party);
    }
}

// The undo has to come first: it deletes movements by document id, and both versions of an edit
// share that id, so it would otherwise remove the new ones as well. With a stock of 7 after a sale
// of 3, an edit to 5 goes back to 10 and then to 5. A new document has no before, a deleted one no
// after.
void DocumentRules::post(const QString &firmId, const std::optional<QJsonObject> &before,
                         const std::optional<QJsonObject> &after)
{
    if (before)
        move(firmId, *before, -1);
    if (after)
        move(firmId, *after, 1);
}

void DocumentRules::markConverted(const QString &firmId, const QJsonObject &created)
{
    // A document that was not converted from another, or whose source no longer exists, changes
    // nothing.
    const QString sourceId = created.value(s("fromDocumentId")).toString();
    if (sourceId.isEmpty())
        return;
    auto source = m_store.record(firmId, s("invoices"), sourceId);
    if (!source)
        return;
    // The new document needs its id by now, since the link back is copied from it.
    source->insert(s("convertedInvoiceId"), created.value(s("id")));
    source->insert(s("convertedType"), created.value(s("type")));
    source->insert(s("status"), s("converted"));
    m_store.updateRecord(firmId, s("invoices"), *source);
}

} // namespace orvane::devserver
