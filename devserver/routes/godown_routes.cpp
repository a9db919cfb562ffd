/*
 * Answers questions about where a firm's stock lies, moves it between stores, and keeps related
 * records in step when an item, store or category is deleted or changed. The reading methods and
 * transfer all take an item's shares from holdings(), so they agree on what a store has. Transfer
 * makes its checks first and then writes the batches, the store rows and two history entries. The
 * methods that run ahead of the collection either throw a refusal or return nothing, which hands
 * the request on. No figures are kept between requests: each one reads the Store again, under the
 * caller's firm.
 */
#include "routes/godown_routes.h"

#include "books/books_lock.h"
#include "books/stock_figures.h"
#include "routes/access.h"
#include "routes/body_checks.h"
#include "store/collection_defs.h"
#include "store/store.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QLocale>

namespace orvane::devserver {

namespace {

const QString kItems = QStringLiteral("items");
const QString kGodowns = QStringLiteral("godowns");
const QString kHoldings = QStringLiteral("godown-stock");
const QString kStockEntries = QStringLiteral("stock-movements");
// Stands for the main store in request paths and in the batch calls. The shares from holdings()
// use an empty key instead, so code passing between the two has to translate.
const QString kMain = QStringLiteral("main");
const QString kMainName = QStringLiteral("Main Store");

QString idOf(const QJsonObject &record)
{
    return record.value(QStringLiteral("id")).toString();
}

// Falls back to the opening price when the purchase price is missing, zero or negative, and never
// goes below 0. A purchase price of 0 and an opening price of 40 give 40.
double priceOf(const QJsonObject &item)
{
    double price = item.value(QStringLiteral("purchasePrice")).toDouble();
    if (price <= 0)
        price = item.value(QStringLiteral("openingPrice")).toDouble();
    return std::max(0.0, price);
}

QString quantityText(double quantity)
{
    // Twelve significant digits hide binary rounding, so 0.30000000000000004 reads "0.3", and the
    // C locale keeps the text the same on every machine.
    return QLocale::c().toString(quantity, 'g', 12);
}

} // namespace

GodownRoutes::GodownRoutes(Store &store)
    : m_store(store)
{ }

// Returns nothing on every path, so the collection's own delete follows. A salesman's request
// leaves the stock rows untouched.
std::optional<Reply> GodownRoutes::removeItemStock(const Request &request, const Caller &caller)
{
    if (!allows(Access::NotSalesman, caller))
        return std::nullopt; // the collection answers
    // The item's store rows and its own stock entries (adjustments, transfers) go with it; the item itself is
    // the collection's to delete, which refuses while documents name it.
    const QString &itemId = request.segments[1];
    for (const QJsonObject &row : m_store.records(caller.firmId, kHoldings)) {
        if (row.value(QStringLiteral("itemId")).toString() == itemId)
            m_store.deleteRecord(caller.firmId, kHoldings, idOf(row));
    }
    RecordQuery own;
    own.parentId = itemId;
    for (const QJsonObject &movement : m_store.findRecords(caller.firmId, kStockEntries, own))
        m_store.deleteRecord(caller.firmId, kStockEntries, idOf(movement));
    return std::nullopt;
}

// Adds up the item's rows in named stores and gives the main store the rest of stockQty under the
// empty key. With stockQty 10 and rows of 3 and 4, the main store gets 3. It relies on one row per
// item and store: a second would replace the first in the hash while both were subtracted. Each
// call goes through all of the firm's rows.
QHash<QString, double> GodownRoutes::holdings(const QString &firmId, const QJsonObject &item)
{
    QHash<QString, double> held;
    double elsewhere = 0;
    const QString itemId = idOf(item);
    for (const QJsonObject &row : m_store.records(firmId, kHoldings)) {
        if (row.value(QStringLiteral("itemId")).toString() != itemId)
            continue;
        const double quantity = row.value(QStringLiteral("quantity")).toDouble();
        held.insert(row.value(QStringLiteral("godownId")).toString(), quantity);
        elsewhere += quantity;
    }
    // This can be negative: stockQty 5 with 8 in other stores gives -3. Callers have to allow for
    // it.
    held.insert(QString(), item.value(QStringLiteral("stockQty")).toDouble() - elsewhere);
    return held;
}

// Takes the store's new quantity, not the change to it.
void GodownRoutes::setHolding(const QString &firmId, const QString &itemId, const QString &godownId,
                              double quantity)
{
    setStoreHolding(m_store, firmId, itemId, godownId, quantity);
}

// Gathers counts and values per store in one pass over the products, then builds the answer from
// them. An item priced 50 with stockQty 10, of which 4 lie in a named store, adds 1 item and 200
// to that store and 1 item and 300 to the main store.
Reply GodownRoutes::list(const Request &, const Caller &caller)
{
    // Per store: the items it holds (a positive quantity) and their value.
    QHash<QString, qint64> counts;
    QHash<QString, double> values;
    for (const QJsonObject &item : m_store.records(caller.firmId, kItems)) {
        if (item.value(QStringLiteral("type")).toString() != QLatin1String("product"))
            continue;
        const QHash<QString, double> held = holdings(caller.firmId, item);
        for (auto it = held.begin(); it != held.end(); ++it) {
            // A negative share is left out altogether, so it does not lower the store's value.
            if (it.value() <= 0)
                continue;
            counts[it.key()] += 1;
            values[it.key()] += it.value() * priceOf(item);
        }
    }
    QJsonArray answer;
    // The main store has no record, so its line is built here and carries no id. A store without
    // stock reads 0 from both hashes.
    answer.append(QJsonObject {{QStringLiteral("name"), kMainName},
                               {QStringLiteral("itemCount"), double(counts.value(QString()))},
                               {QStringLiteral("stockValue"), values.value(QString())}});
    for (QJsonObject godown : m_store.records(caller.firmId, kGodowns)) {
        const QString id = idOf(godown);
        godown.insert(QStringLiteral("itemCount"), double(counts.value(id)));
        godown.insert(QStringLiteral("stockValue"), values.value(id));
        answer.append(godown);
    }
    return Reply {200, answer};
}

Reply GodownRoutes::storeStock(const Request &request, const Caller &caller)
{
    const QString &godownId = request.segments[1];
    const QString key = godownId == kMain ? QString() : godownId;
    // Only a named store is looked up, as the main store has no record to find.
    if (!key.isEmpty() && !m_store.record(caller.firmId, kGodowns, key))
        throwNotFound();
    QJsonArray answer;
    for (const QJsonObject &item : m_store.records(caller.firmId, kItems)) {
        if (item.value(QStringLiteral("type")).toString() != QLatin1String("product"))
            continue;
        const double quantity = holdings(caller.firmId, item).value(key);
        // Zero also covers a product with no row in this store. A negative quantity is still
        // listed, with a value of 0.
        if (quantity == 0)
            continue;
        QJsonObject line {{QStringLiteral("itemId"), idOf(item)},
                          {QStringLiteral("name"), item.value(QStringLiteral("name"))},
                          {QStringLiteral("quantity"), quantity},
                          {QStringLiteral("value"), std::max(0.0, quantity) * priceOf(item)}};
        if (item.value(QStringLiteral("unit")).isString())
            line.insert(QStringLiteral("unit"), item.value(QStringLiteral("unit")));
        answer.append(line);
    }
    return Reply {200, answer};
}

Reply GodownRoutes::itemStores(const Request &request, const Caller &caller)
{
    const QString &itemId = request.segments[1];
    const auto item = m_store.record(caller.firmId, kItems, itemId);
    if (!item)
        throwNotFound();
    const QHash<QString, double> held = holdings(caller.firmId, *item);
    QJsonArray answer;
    answer.append(QJsonObject {{QStringLiteral("name"), kMainName},
                               {QStringLiteral("quantity"), held.value(QString())}});
    for (const QJsonObject &godown : m_store.records(caller.firmId, kGodowns)) {
        const QString id = idOf(godown);
        // A named store appears once it has a row for the item, even one of 0, while the main
        // store is listed whatever it holds.
        if (!held.contains(id))
            continue;
        answer.append(QJsonObject {{QStringLiteral("godownId"), id},
                                   {QStringLiteral("name"), godown.value(QStringLiteral("name"))},
                                   {QStringLiteral("quantity"), held.value(id)}});
    }
    return Reply {200, answer};
}

// The item's stockQty is not written here. The main store's share shifts by itself when a named
// store's row changes.
Reply GodownRoutes::transfer(const Request &request, const Caller &caller)
{
    if (!allows(Access::NotSalesman, caller))
        throwForbidden();
    const QJsonObject body = request.bodyObject();
    const auto item = m_store.record(caller.firmId, kItems, body.value(QStringLiteral("itemId")).toString());
    if (!item)
        throwBadRequest(QStringLiteral("Select the item."));
    if (item->value(QStringLiteral("type")).toString() != QLatin1String("product"))
        throwBadRequest(QStringLiteral("Only a product has stock to move."));
    // A missing or null key means the main store, returned as an empty string. Anything else must
    // be the id of one of the firm's stores.
    const auto storeOf = [&](const char *key) -> QString {
        const QJsonValue value = body.value(QLatin1String(key));
        if (value.isNull() || value.isUndefined())
            return QString();
        if (!value.isString() || !m_store.record(caller.firmId, kGodowns, value.toString()))
            throwBadRequest(QStringLiteral("That store does not exist."));
        return value.toString();
    };
    const QString from = storeOf("fromGodownId");
    const QString to = storeOf("toGodownId");
    // This also refuses a request that names neither store, since both then mean the main store.
    if (from == to)
        throwBadRequest(QStringLiteral("The two stores must be different"));
    const double quantity = requireQuantity(body.value(QStringLiteral("quantity")));
    // Sent without a date, the stock moves today.
    const QJsonValue dateValue = body.value(QStringLiteral("date"));
    const QString date = dateValue.isUndefined() || dateValue.isNull() || dateValue == QJsonValue(QString())
        ? QDate::currentDate().toString(Qt::ISODate)
        : requireBusinessDay(QStringLiteral("date"), dateValue).toString(Qt::ISODate);
    requireBooksOpen(m_store, caller.firmId, date);
    const QHash<QString, double> held = holdings(caller.firmId, *item);
    const double available = held.value(from);
    // The small allowance lets a store be emptied despite rounding: stock of 1 with 0.9 elsewhere
    // leaves 0.09999999999999998, and moving 0.1 must still pass.
    if (quantity > available + 1e-9) {
        const QString store = from.isEmpty()
            ? kMainName
            : m_store.record(caller.firmId, kGodowns, from)->value(QStringLiteral("name")).toString();
        throwBadRequest(store + QStringLiteral(" holds only ") + quantityText(std::max(0.0, available))
                        + QStringLiteral(" of ") + item->value(QStringLiteral("name")).toString()
                        + QStringLiteral("."));
    }
    // A named batch moves with the stock, keeping its expiry and MRP.
    const QString batchNo = body.value(QStringLiteral("batchNo")).toString().trimmed();
    if (!batchNo.isEmpty()) {
        const QString fromKey = from.isEmpty() ? kMain : from;
        const QString toKey = to.isEmpty() ? kMain : to;
        // The batch is checked apart from the store's total, as a store can hold enough of the
        // item but too little of this batch.
        const double inBatch = batchHolding(m_store, caller.firmId, idOf(*item), batchNo, fromKey);
        if (quantity > inBatch + 1e-9) {
            const QString store = from.isEmpty()
                ? kMainName
                : m_store.record(caller.firmId, kGodowns, from)->value(QStringLiteral("name")).toString();
            throwBadRequest(store + QStringLiteral(" holds only ") + quantityText(std::max(0.0, inBatch))
                            + QStringLiteral(" of batch ") + batchNo + QStringLiteral("."));
        }
        // Taking out comes first because its result holds the details that the receiving store's
        // batch is given.
        const QJsonObject details =
            addToBatch(m_store, caller.firmId, idOf(*item), batchNo, fromKey, -quantity, {});
        addToBatch(m_store, caller.firmId, idOf(*item), batchNo, toKey, quantity, details);
    }
    // The main store's share is what the other stores do not hold, so only named stores keep rows.
    if (!from.isEmpty())
        setHolding(caller.firmId, idOf(*item), from, held.value(from) - quantity);
    // Both new quantities come from the shares read before any write. That holds because the two
    // stores differ, so neither write changes the other's figure.
    if (!to.isEmpty())
        setHolding(caller.firmId, idOf(*item), to, held.value(to) + quantity);
    // The item's history shows the stock leaving one store and coming into the other on the day it was
    // sent; the two add up to nothing, as the item's total stock does not change.
    const auto storeName = [&](const QString &godownId) {
        return godownId.isEmpty()
            ? kMainName
            : m_store.record(caller.firmId, kGodowns, godownId)->value(QStringLiteral("name")).toString();
    };
    // Taken once so that both entries carry the same time. It is in UTC, while a date left out is
    // filled with the local day.
    const QString createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const auto record = [&](const QString &type, double moved, const QString &godownId,
                            const QString &notes) {
        QJsonObject movement {
            {QStringLiteral("id"), Store::newId()},  {QStringLiteral("itemId"), idOf(*item)},
            {QStringLiteral("type"), type},          {QStringLiteral("quantity"), moved},
            {QStringLiteral("date"), date},          {QStringLiteral("notes"), notes},
            {QStringLiteral("createdAt"), createdAt}};
        // An entry without a godownId belongs to the main store.
        if (!godownId.isEmpty())
            movement.insert(QStringLiteral("godownId"), godownId);
        if (!batchNo.isEmpty())
            movement.insert(QStringLiteral("batchNo"), batchNo);
        m_store.insertRecord(caller.firmId, kStockEntries, movement);
    };
    // Moving 4 from the main store to one named North writes -4 with "To North" and no godownId,
    // then 4 with "From Main Store" and North's id.
    record(QStringLiteral("Transfer Out"), -quantity, from, QStringLiteral("To ") + storeName(to));
    record(QStringLiteral("Transfer In"), quantity, to, QStringLiteral("From ") + storeName(from));
    return Reply {201, QJsonObject {{QStringLiteral("ok"), true}}};
}

std::optional<Reply> GodownRoutes::removeStore(const Request &request, const Caller &caller)
{
    const QString &godownId = request.segments[1];
    if (!allows(Access::NotSalesman, caller) || !m_store.record(caller.firmId, kGodowns, godownId))
        return std::nullopt; // the collection answers
    for (const QJsonObject &row : m_store.records(caller.firmId, kHoldings)) {
        // Rows left at 0 do not block the delete, but a negative quantity does, as it still counts
        // in the main store's share.
        if (row.value(QStringLiteral("godownId")).toString() == godownId
            && row.value(QStringLiteral("quantity")).toDouble() != 0)
            throwBadRequest(QStringLiteral("This godown still holds stock. Move it to another store first."));
    }
    return std::nullopt;
}

std::optional<Reply> GodownRoutes::categoryChanged(const Request &request, const Caller &caller)
{
    const QString &id = request.segments[1];
    if (!allows(Access::NotSalesman, caller)
        || !m_store.record(caller.firmId, QStringLiteral("categories"), id))
        return std::nullopt; // the collection answers
    const bool removing = request.method == QLatin1String("DELETE");
    const QString name = request.bodyObject().value(QStringLiteral("name")).toString().trimmed();
    // A change that leaves the name out reads as empty too, so the items keep the name they have.
    if (!removing && name.isEmpty())
        return std::nullopt; // the collection refuses it
    // Items keep the category's name beside its id: a deleted category leaves its items uncategorised, a
    // renamed one renames it on them.
    for (QJsonObject item : m_store.records(caller.firmId, kItems)) {
        // Items are matched by the category's id, so another category with the same name is not
        // affected.
        if (item.value(QStringLiteral("categoryId")).toString() != id)
            continue;
        if (removing) {
            item.remove(QStringLiteral("categoryId"));
            item.remove(QStringLiteral("categoryName"));
        } else {
            item.insert(QStringLiteral("categoryName"), name);
        }
        m_store.updateRecord(caller.firmId, kItems, item);
    }
    return std::nullopt;
}

} // namespace orvane::devserver
