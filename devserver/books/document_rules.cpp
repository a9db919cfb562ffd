#include "books/document_rules.h"

#include "books/books_refusal.h"
#include "books/cash_bank_ledger.h"
#include "books/record_checks.h"
#include "books/stock_figures.h"
#include "store/firms.h"
#include "store/own_text.h"
#include "store/store.h"

#include "data/doc_math/compute_doc.h"
#include "data/models/money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace orvane::devserver {

namespace {

double num(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() && std::isfinite(value.toDouble()) ? value.toDouble() : 0.0;
}

std::optional<double> optNum(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

bool isPaymentKind(const QString &type)
{
    return type == QLatin1String("sale") || type == QLatin1String("purchase")
        || type == QLatin1String("credit_note") || type == QLatin1String("debit_note");
}

// Stock: a sale and a debit note take goods out, a purchase and a credit note bring them in.
double stockSign(const QString &type)
{
    return type == QLatin1String("purchase") || type == QLatin1String("credit_note") ? 1.0 : -1.0;
}

// The party's balance (what it owes the firm): a sale and a debit note raise it, a purchase and a credit
// note lower it.
double balanceSign(const QString &type)
{
    return type == QLatin1String("sale") || type == QLatin1String("debit_note") ? 1.0 : -1.0;
}

const QString kMovements = s("stock-movements");

// Half a paisa: figures closer than this are the same money.
constexpr double kPaisa = 0.005;

// The kind's label and the label of the money paid on it, as the editor names them.
QString kindLabel(const QString &type)
{
    if (type == QLatin1String("purchase"))
        return s("Purchase");
    if (type == QLatin1String("credit_note"))
        return s("Credit Note");
    if (type == QLatin1String("debit_note"))
        return s("Debit Note");
    return s("Sale");
}

QString paidLabel(const QString &type)
{
    return type == QLatin1String("purchase") || type == QLatin1String("credit_note") ? s("Paid")
                                                                                     : s("Received");
}

// Money as the editor shows it: "₹ 1,23,456.00", digits in the Indian grouping.
QString rupees(double value)
{
    const QString plain = QString::number(std::abs(roundMoney(value)), 'f', 2);
    QString whole = plain.left(plain.size() - 3);
    QString grouped = whole.right(3);
    whole.chop(std::min<qsizetype>(3, whole.size()));
    while (!whole.isEmpty()) {
        grouped.prepend(whole.right(2) + QLatin1Char(','));
        whole.chop(std::min<qsizetype>(2, whole.size()));
    }
    return s("₹ ") + (value < 0 ? s("-") : QString()) + grouped + plain.right(3);
}

QString figure(double value)
{
    return QString::number(roundMoney(value), 'f', 2);
}

// The serial numbers of a line ("A1, A2").
QStringList serialsOf(const QJsonObject &line)
{
    QStringList serials;
    for (const QString &part : line.value(s("serialNos")).toString().split(QLatin1Char(','))) {
        if (!part.trimmed().isEmpty())
            serials << part.trimmed();
    }
    return serials;
}

// The store a document's stock moves in: its godown's id, or "" for the main store.
QString storeOf(const QJsonObject &document)
{
    const QString godown = document.value(s("godownId")).toString();
    return isMainStore(godown) ? QString() : godown;
}

} // namespace

DocumentRules::DocumentRules(Store &store)
    : m_store(store)
{ }

DocumentRules::DocumentRules(Store &store, QJsonObject firm)
    : m_store(store)
    , m_firm(std::move(firm))
{ }

QJsonObject DocumentRules::firmOf(const QString &firmId) const
{
    return m_firm ? *m_firm : Firms(m_store).firm(firmId).value_or(QJsonObject());
}

void DocumentRules::work(const QString &firmId, QJsonObject &record)
{
    // Every figure comes from the lines (and charges): a document without lines comes to nothing, whatever
    // figures it was sent with.
    const QJsonObject firm = firmOf(firmId);
    const QJsonObject settings = firm.value(s("settings")).toObject();
    const QString type = record.value(s("type")).toString();
    const bool payment = isPaymentKind(type);

    const QString currency = record.value(s("currencyCode")).toString();
    const double rate = num(record, "exchangeRate");
    const bool foreign = !currency.isEmpty() && rate > 0;
    if (!foreign) {
        record.remove(s("currencyCode"));
        record.remove(s("exchangeRate"));
    }
    const auto home = [foreign, rate](double figure) {
        return foreign ? roundMoney(figure * rate) : figure;
    };

    // Lines in the document's own currency.
    QJsonArray lines = record.value(s("lines")).toArray();
    QList<DocLineInput> inputs;
    for (const QJsonValue &value : lines) {
        const QJsonObject line = value.toObject();
        const double gross = roundMoney(num(line, "quantity") * num(line, "price"));
        const double discount = line.contains(s("discountAmount"))
            ? clampTo(num(line, "discountAmount"), 0, gross)
            : clampTo(roundMoney(gross * num(line, "discountPct") / 100), 0, gross);
        inputs.append({gross, discount, num(line, "gstRate"), num(line, "cessRate")});
    }
    const std::optional<double> billPct = optNum(record, "discountPct");
    const std::optional<double> billAmount = billPct ? std::nullopt : optNum(record, "discountAmount");
    double charges = 0;
    QJsonArray storedCharges;
    for (const QJsonValue &value : record.value(s("charges")).toArray()) {
        QJsonObject charge = value.toObject();
        charges += num(charge, "amount");
        charge.insert(s("amount"), home(num(charge, "amount")));
        storedCharges.append(charge);
    }
    charges = roundMoney(charges);
    const QJsonValue roundValue = record.value(s("roundOff"));
    const bool roundToWhole = roundValue.isBool() ? roundValue.toBool() : roundValue.toDouble() != 0;
    const double tcsRate = num(record, "tcsRate");
    const double tdsRate = num(record, "tdsRate");
    // Worked out as the editor works it out, so that what it showed is what is stored.
    const GstSplit split =
        gstSplitOf(record.value(s("stateOfSupply")).toString(), firm.value(s("stateCode")).toString());
    const bool interState = split == GstSplit::igst;
    const DocTotals totals =
        computeDoc(inputs, billAmount, billPct, record.value(s("pricesIncludeTax")).toBool(), roundToWhole,
                   tcsRate, charges, tdsRate, split);

    double cgst = 0, sgst = 0, igst = 0, cess = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QJsonObject line = lines[i].toObject();
        const DocLine &figures = totals.lines[i];
        const DocLineInput &in = inputs[i];
        double lineCgst = 0, lineSgst = 0, lineIgst = 0;
        if (interState) {
            lineIgst = home(figures.tax);
        } else {
            // The tax is two equal halves of whole paise; each half goes to the home currency alike.
            lineCgst = lineSgst = home(roundMoney(figures.tax / 2));
        }
        cgst += lineCgst;
        sgst += lineSgst;
        igst += lineIgst;
        cess += home(figures.cess);
        const double price = num(line, "price");
        line.insert(s("discountAmount"), home(in.discount));
        line.insert(s("discountPct"), in.gross > 0 ? roundMoney(in.discount / in.gross * 100) : 0.0);
        line.insert(s("taxableValue"), home(figures.taxable));
        line.insert(s("cgst"), lineCgst);
        line.insert(s("sgst"), lineSgst);
        line.insert(s("igst"), lineIgst);
        line.insert(s("cess"), home(figures.cess));
        line.insert(s("amount"), home(figures.amount()));
        if (foreign) {
            line.insert(s("fxPrice"), price);
            line.insert(s("fxAmount"), figures.amount());
            line.insert(s("price"), home(price));
        }
        lines[i] = line;
    }

    // Loyalty points: redeemed at the firm's point value, earned per rupees of sale.
    double loyaltyAmount = 0;
    qint64 redeemed = 0, earned = 0;
    const bool loyalty = settings.value(s("loyaltyEnabled")).toBool() && type == QLatin1String("sale")
        && !record.value(s("partyId")).toString().isEmpty() && !foreign;
    if (loyalty) {
        const double pointValue =
            settings.contains(s("loyaltyPointValue")) ? num(settings, "loyaltyPointValue") : 1.0;
        const double earnPer =
            settings.contains(s("loyaltyEarnPer")) ? num(settings, "loyaltyEarnPer") : 100.0;
        redeemed = static_cast<qint64>(std::trunc(clampTo(num(record, "loyaltyRedeem"), 0.0, 1e12)));
        loyaltyAmount = roundMoney(static_cast<double>(redeemed) * pointValue);
        if (redeemed > 0)
            checkRedemption(firmId, record, redeemed, loyaltyAmount + (payment ? totals.tds : 0.0),
                            totals.total);
        if (earnPer > 0)
            earned = static_cast<qint64>(
                clampTo(std::floor((totals.total - loyaltyAmount) / earnPer), 0.0, 2147483648.0));
    }

    const double tds = payment ? totals.tds : 0.0;
    // Kept as sent: a figure above the total is refused by `check`, never cut down.
    const double received = payment ? std::max(0.0, num(record, "received")) : 0.0;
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
    // The form the bill discount was given in, so that the figures can be worked out again the same way.
    record.insert(s("discountByAmount"), !billPct && billAmount.has_value());
    const double netSum = [&] {
        double sum = 0;
        for (const DocLineInput &in : inputs)
            sum += roundMoney(in.gross - clampTo(in.discount, 0, in.gross));
        return roundMoney(sum);
    }();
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
    record.remove(s("loyaltyRedeem"));
    record.insert(s("roundOff"), home(totals.roundOff));
    record.insert(s("total"), home(totals.total));
    record.insert(s("received"), home(received));
    record.insert(s("payments"), payments);
    if (foreign) {
        record.insert(s("fxTotal"), totals.total);
        record.insert(s("fxReceived"), received);
    }
    if (!payment && !record.contains(s("status")))
        record.insert(s("status"), s("open"));
}

void DocumentRules::checkRedemption(const QString &firmId, const QJsonObject &record, qint64 redeemed,
                                    double deducted, double total)
{
    // The party's points, with those this document already took back while it is being edited.
    const QString partyId = record.value(s("partyId")).toString();
    const auto party = m_store.record(firmId, s("parties"), partyId);
    double available = party ? num(*party, "loyaltyPoints") : 0.0;
    const auto before = m_store.record(firmId, s("invoices"), record.value(s("id")).toString());
    if (before && before->value(s("partyId")).toString() == partyId)
        available += num(*before, "loyaltyRedeemed") - num(*before, "loyaltyEarned");
    if (static_cast<double>(redeemed) > available)
        refuseBooks(s("The customer has only ") + QString::number(std::max(0.0, available), 'f', 0)
                    + s(" loyalty points."));
    if (deducted > total + 0.005)
        refuseBooks(s("The points redeemed are worth more than the bill."));
}

void DocumentRules::settle(QJsonObject &record)
{
    const double balance =
        roundMoney(num(record, "total") - num(record, "received") - num(record, "tdsAmount")
                   - num(record, "loyaltyAmount") - num(record, "linkedAmount"));
    record.insert(s("balance"), balance);
    const double rate = num(record, "exchangeRate");
    if (record.contains(s("fxTotal")) && rate > 0)
        record.insert(s("fxBalance"), roundMoney(balance / rate));
}

void DocumentRules::move(const QString &firmId, const QJsonObject &document, double sign)
{
    const QString type = document.value(s("type")).toString();
    if (!isPaymentKind(type))
        return;
    const QString documentId = document.value(s("id")).toString();
    if (sign < 0) {
        // Undo: the document's movements go, and each item's stock goes back, in its store, batch and
        // serial numbers too.
        // Only the movements that name the document are read, not every movement of the firm.
        for (const QJsonObject &movement : m_store.recordsNaming(firmId, kMovements, documentId)) {
            if (movement.value(s("documentId")).toString() != documentId)
                continue;
            const QString itemId = movement.value(s("itemId")).toString();
            const double quantity = num(movement, "quantity");
            if (auto item = m_store.record(firmId, s("items"), itemId)) {
                item->insert(s("stockQty"), num(*item, "stockQty") - quantity);
                refreshStockFigures(*item);
                m_store.updateRecord(firmId, s("items"), *item);
            }
            const QString godown = movement.value(s("godownId")).toString();
            if (!godown.isEmpty())
                setStoreHolding(m_store, firmId, itemId, godown,
                                storeHolding(m_store, firmId, itemId, godown) - quantity);
            const QJsonObject batch = movement.value(s("batch")).toObject();
            if (!batch.isEmpty())
                addToBatch(m_store, firmId, itemId, batch.value(s("batchNo")).toString(),
                           batch.value(s("godownId")).toString(), -quantity, batch);
            const QJsonArray serials = movement.value(s("serials")).toArray();
            for (qsizetype i = serials.size() - 1; i >= 0; --i) {
                const QJsonObject serial = serials[i].toObject();
                setSerialState(m_store, firmId, itemId, serial.value(s("serialNo")).toString(),
                               serial.value(s("was")).toString());
            }
            m_store.deleteRecord(firmId, kMovements, movement.value(s("id")).toString());
        }
    } else {
        const QString godown = storeOf(document);
        for (const QJsonValue &value : document.value(s("lines")).toArray()) {
            const QJsonObject line = value.toObject();
            auto item = m_store.record(firmId, s("items"), line.value(s("itemId")).toString());
            if (!item || item->value(s("type")).toString() != QLatin1String("product"))
                continue;
            const QString itemId = item->value(s("id")).toString();
            const double quantity = stockSign(type) * num(line, "quantity");
            QJsonObject movement {{s("id"), Store::newId()},
                                  {s("itemId"), itemId},
                                  {s("type"), type},
                                  {s("quantity"), quantity},
                                  {s("date"), document.value(s("invoiceDate"))},
                                  {s("documentId"), documentId},
                                  // What the item's history shows: the document's number, its party and
                                  // the line's price.
                                  {s("invoiceId"), documentId},
                                  {s("reference"), document.value(s("number"))},
                                  {s("partyName"), document.value(s("partyName"))},
                                  {s("pricePerUnit"), line.value(s("price"))},
                                  {s("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
            // Stock in a named store is kept there too; the main store's share is what the others do not
            // hold.
            if (!godown.isEmpty()) {
                movement.insert(s("godownId"), godown);
                setStoreHolding(m_store, firmId, itemId, godown,
                                storeHolding(m_store, firmId, itemId, godown) + quantity);
            }
            const QString batchNo = line.value(s("batchNo")).toString().trimmed();
            if (!batchNo.isEmpty()) {
                const QString storeKey = godown.isEmpty() ? s("main") : godown;
                QJsonObject details;
                for (const char *key : {"expiryDate", "mfgDate", "mrp"}) {
                    if (line.contains(QLatin1String(key)))
                        details.insert(QLatin1String(key), line.value(QLatin1String(key)));
                }
                // A batch that comes back is made again with the figures it had.
                QJsonObject batch = addToBatch(m_store, firmId, itemId, batchNo, storeKey, quantity, details);
                if (batch.isEmpty())
                    batch = details;
                batch.insert(s("batchNo"), batchNo);
                batch.insert(s("godownId"), storeKey);
                movement.insert(s("batch"), batch);
            }
            QJsonArray serials;
            for (const QString &serialNo : serialsOf(line)) {
                serials.append(QJsonObject {{s("serialNo"), serialNo},
                                            {s("was"), serialState(m_store, firmId, itemId, serialNo)}});
                setSerialState(m_store, firmId, itemId, serialNo, quantity < 0 ? s("sold") : s("stock"));
            }
            if (!serials.isEmpty())
                movement.insert(s("serials"), serials);
            m_store.insertRecord(firmId, kMovements, movement);
            item->insert(s("stockQty"), num(*item, "stockQty") + quantity);
            refreshStockFigures(*item);
            m_store.updateRecord(firmId, s("items"), *item);
        }
    }
    const QString partyId = document.value(s("partyId")).toString();
    if (const auto stored =
            partyId.isEmpty() ? std::nullopt : m_store.record(firmId, s("parties"), partyId)) {
        QJsonObject party = *stored;
        const double unpaid = num(document, "total") - num(document, "received") - num(document, "tdsAmount")
            - num(document, "loyaltyAmount");
        party.insert(s("balance"), roundMoney(num(party, "balance") + sign * balanceSign(type) * unpaid));
        const double points = num(document, "loyaltyEarned") - num(document, "loyaltyRedeemed");
        party.insert(s("loyaltyPoints"), num(party, "loyaltyPoints") + sign * points);
        // A bill paid in full at once leaves the party as it was: nothing to write.
        if (party != *stored)
            m_store.updateRecord(firmId, s("parties"), party);
    }
}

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
    const QString sourceId = created.value(s("fromDocumentId")).toString();
    if (sourceId.isEmpty())
        return;
    auto source = m_store.record(firmId, s("invoices"), sourceId);
    if (!source)
        return;
    source->insert(s("convertedInvoiceId"), created.value(s("id")));
    source->insert(s("convertedType"), created.value(s("type")));
    source->insert(s("status"), s("converted"));
    m_store.updateRecord(firmId, s("invoices"), *source);
}

void DocumentRules::reopenSource(const QString &firmId, const QJsonObject &deleted)
{
    const QString id = deleted.value(s("id")).toString();
    // Only the documents that name the deleted one are read, not every document of the firm.
    for (QJsonObject source : m_store.recordsNaming(firmId, s("invoices"), id)) {
        if (source.value(s("convertedInvoiceId")).toString() != id)
            continue;
        source.remove(s("convertedInvoiceId"));
        source.remove(s("convertedType"));
        source.insert(s("status"), s("open"));
        m_store.updateRecord(firmId, s("invoices"), source);
    }
}

void DocumentRules::checkStock(const QString &firmId, const std::optional<QJsonObject> &before,
                               const QJsonObject &after)
{
    // A sale (a till bill is one) takes stock; the kinds that take none (an estimate, an order, a challan)
    // are not weighed against it.
    const auto sale = [](const QJsonObject &document) {
        return document.value(s("type")).toString() == QLatin1String("sale");
    };
    // A firm that keeps no stock ("stockMaintenance" off) has none to guard.
    const QJsonObject settings = firmOf(firmId).value(s("settings")).toObject();
    if (!sale(after) || !settings.value(s("blockNegativeStock")).toBool()
        || settings.value(s("stockMaintenance")) == QJsonValue(false))
        return;
    const QString godown = storeOf(after);
    // What each version takes of each item, and of each batch of an item that its lines name (keyed by the
    // item and the batch number), in the order the lines name them.
    using Taken = QList<std::pair<std::pair<QString, QString>, double>>;
    const auto taken = [](const QJsonObject &document, bool byBatch) {
        Taken byKey;
        for (const QJsonValue &value : document.value(s("lines")).toArray()) {
            const QJsonObject line = value.toObject();
            const QString itemId = line.value(s("itemId")).toString();
            const QString batchNo = byBatch ? line.value(s("batchNo")).toString().trimmed() : QString();
            if (itemId.isEmpty() || (byBatch && batchNo.isEmpty()))
                continue;
            const std::pair<QString, QString> key {itemId, batchNo};
            const auto same = std::find_if(byKey.begin(), byKey.end(),
                                           [&key](const auto &entry) { return entry.first == key; });
            if (same == byKey.end())
                byKey.append({key, num(line, "quantity")});
            else
                same->second += num(line, "quantity");
        }
        return byKey;
    };
    const bool sameStoreBefore = before && sale(*before) && storeOf(*before) == godown;
    const auto tookBefore = [&](bool byBatch) {
        QHash<std::pair<QString, QString>, double> took;
        if (sameStoreBefore) {
            for (const auto &[key, quantity] : taken(*before, byBatch))
                took.insert(key, quantity);
        }
        return took;
    };
    const QString storeName = godown.isEmpty()
        ? s("Main Store")
        : m_store.record(firmId, s("godowns"), godown).value_or(QJsonObject()).value(s("name")).toString();
    // The product a line takes stock of, none for a service or an item that is gone.
    const auto productOf = [&](const QString &itemId) {
        auto item = m_store.record(firmId, s("items"), itemId);
        if (item && item->value(s("type")).toString() != QLatin1String("product"))
            item.reset();
        return item;
    };
    const QHash<std::pair<QString, QString>, double> itemsBefore = tookBefore(false);
    for (const auto &[key, quantity] : taken(after, false)) {
        const QString &itemId = key.first;
        const double more = quantity - itemsBefore.value(key);
        if (more <= kLeastQuantity / 2)
            continue;
        const auto item = productOf(itemId);
        if (!item)
            continue;
        // A named store's holding is kept apart; the main store holds what the named ones do not.
        double held = num(*item, "stockQty");
        if (godown.isEmpty()) {
            RecordQuery ofItem;
            ofItem.equal.append({s("itemId"), itemId});
            for (const QJsonObject &row : m_store.findRecords(firmId, s("godown-stock"), ofItem))
                held -= num(row, "quantity");
        } else {
            held = storeHolding(m_store, firmId, itemId, godown);
        }
        if (held - more >= -kLeastQuantity / 2)
            continue;
        const double left = held + itemsBefore.value(key); // below 0 when the store already is
        refuseBooks(storeName + s(" holds only ") + QLocale::c().toString(left, 'g', 12) + s(" of ")
                    + item->value(s("name")).toString() + s("."));
    }
    // A line that names a batch takes it from that batch in the store, which holds what its rows say.
    const QHash<std::pair<QString, QString>, double> batchesBefore = tookBefore(true);
    const QString storeKey = godown.isEmpty() ? s("main") : godown;
    for (const auto &[key, quantity] : taken(after, true)) {
        const double more = quantity - batchesBefore.value(key);
        if (more <= kLeastQuantity / 2)
            continue;
        const auto item = productOf(key.first);
        if (!item)
            continue;
        const double held = batchHolding(m_store, firmId, key.first, key.second, storeKey);
        if (held - more >= -kLeastQuantity / 2)
            continue;
        const double left = held + batchesBefore.value(key);
        refuseBooks(storeName + s(" holds only ") + QLocale::c().toString(left, 'g', 12) + s(" of ")
                    + item->value(s("name")).toString() + s(" in batch ") + key.second + s("."));
    }
}

void DocumentRules::check(const QString &firmId, const QJsonObject &record)
{
    const QJsonArray lines = record.value(s("lines")).toArray();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double quantity = num(lines[i].toObject(), "quantity");
        if (!(quantity > 0))
            refuseBooks(s("Row ") + QString::number(i + 1) + s(": enter a quantity greater than 0."));
        if (quantity < kLeastQuantity)
            refuseBooks(s("Row ") + QString::number(i + 1) + s(": enter a quantity of at least 0.001."));
    }
    const QString godown = storeOf(record);
    if (!godown.isEmpty() && !m_store.record(firmId, s("godowns"), godown))
        refuseBooks(s("That store does not exist."));
    const QString type = record.value(s("type")).toString();
    if (!isPaymentKind(type))
        return;

    const double total = num(record, "total");
    const double received = num(record, "received");
    const double linked = num(record, "linkedAmount");
    const double deducted = num(record, "tdsAmount") + num(record, "loyaltyAmount");
    if (received + deducted + linked > total + kPaisa) {
        const QString paid = paidLabel(type);
        if (linked > kPaisa)
            refuseBooks(s("Payments of ") + rupees(linked) + s(" are already linked to this ")
                        + kindLabel(type).toLower() + s("; reduce the amount ") + paid.toLower()
                        + s(" here."));
        if (received > total + kPaisa)
            refuseBooks(paid + s(" amount cannot be more than the total."));
        refuseBooks(paid + s(" amount cannot be more than the total less TDS and loyalty points."));
    }

    const QJsonArray parts = record.value(s("payments")).toArray();
    if (parts.isEmpty()) {
        if (received > 0)
            requireBankAccount(m_store, firmId, record.value(s("paymentMode")).toString(),
                               record.value(s("bankAccountId")).toString());
        return;
    }
    // Split parts are the amount received, part by part, in the document's own currency.
    const bool foreign = record.contains(s("fxReceived"));
    double sum = 0;
    for (const QJsonValue &value : parts) {
        const QJsonObject part = value.toObject();
        if (!(num(part, "amount") > 0))
            refuseBooks(s("Enter the amount of each payment, or remove the empty one."));
        requireBankAccount(m_store, firmId, part.value(s("mode")).toString(),
                           part.value(s("bankAccountId")).toString());
        sum += foreign ? num(part, "fxAmount") : num(part, "amount");
    }
    const double sent = foreign ? num(record, "fxReceived") : received;
    if (std::abs(roundMoney(sum) - roundMoney(sent)) > kPaisa)
        refuseBooks(s("The payments add up to ") + figure(sum) + s(", not the amount ")
                    + paidLabel(type).toLower() + s(" of ") + figure(sent) + s("."));
}

std::optional<DocumentRules::HeadGap> DocumentRules::taxHeadGap(const QJsonObject &stored)
{
    // The books post the document's heads where the tax returns add its lines': each head is what its
    // lines' heads come to, within the rounding of each line.
    const QJsonArray lines = stored.value(s("lines")).toArray();
    const double slack = kPaisa + 0.01 * double(lines.size());
    for (const char *head : {"cgst", "sgst", "igst", "cess"}) {
        double due = 0;
        for (const QJsonValue &line : lines)
            due += num(line.toObject(), head);
        const double kept = num(stored, head);
        if (std::abs(kept - due) > slack)
            return HeadGap {QString::fromLatin1(head), kept, due};
    }
    return std::nullopt;
}

void DocumentRules::checkWorkedOut(const QString &firmId, const QJsonObject &stored)
{
    if (const std::optional<HeadGap> gap = taxHeadGap(stored))
        refuseBooks(gap->head + s(" is ") + figure(gap->kept) + s(" where the lines come to ")
                    + figure(gap->lines) + s("."));
    if (stored.contains(s("fxTotal")))
        return;
    // The body a client would send for these figures: the bill discount in the form it was given, and no
    // points redeemed (they are the party's of that day, and change no figure below).
    QJsonObject sent = stored;
    if (stored.value(s("discountByAmount")).toBool())
        sent.remove(s("discountPct"));
    sent.remove(s("loyaltyRedeem"));
    work(firmId, sent);
    // Only the total: the other figures were worked out by the rules of the day the document was saved (a
    // subtotal before tax, tax rounded whole rather than in two halves), each line's rounding at most a paisa
    // from today's, and the books keep the total.
    const double kept = num(stored, "total");
    const double due = num(sent, "total");
    if (std::abs(kept - due) > kPaisa + 0.01 * double(stored.value(s("lines")).toArray().size()))
        refuseBooks(s("total is ") + figure(kept) + s(" where the lines come to ") + figure(due) + s("."));
}

void DocumentRules::label(QJsonObject &record)
{
    const QString type = record.value(s("type")).toString();
    if (!isPaymentKind(type)) {
        record.insert(s("paymentLabel"), QString());
        return;
    }
    if (num(record, "received") <= 0 && !record.value(s("isCash")).toBool()) {
        record.insert(s("paymentLabel"), s("Credit"));
        return;
    }
    QJsonArray paid;
    for (const QJsonValue &part : record.value(s("payments")).toArray()) {
        if (num(part.toObject(), "amount") > 0)
            paid.append(part);
    }
    record.insert(s("paymentLabel"), paymentModesLabel(paid, record.value(s("paymentMode")).toString()));
}

} // namespace orvane::devserver
