/*
 * Works out an item's derived stock figures and keeps the rows that say what each named store,
 * batch and serial number holds. refreshStockFigures changes only the object it is given and
 * leaves storing it to the caller, while the setters write through Store at once. A row is found
 * by going through the firm's collection and comparing its keys, and the first match is the one
 * used. Quantities are kept sparse: one within 1e-9 of zero has its row deleted or never made, so
 * a missing row reads as 0.
 */
#include "books/stock_figures.h"

#include "store/store.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvane::devserver {

namespace {

const QString kGodownStock = QStringLiteral("godown-stock");

} // namespace

void refreshStockFigures(QJsonObject &item)
{
    const double quantity = item.value(QStringLiteral("stockQty")).toDouble();
    double price = item.value(QStringLiteral("purchasePrice")).toDouble();
    // A purchase price that is missing or not a number reads as 0, so it falls back to the opening
    // price just as a price of 0 does.
    if (price <= 0)
        price = item.value(QStringLiteral("openingPrice")).toDouble();
    // Both factors are floored at zero: 12 in hand at 50 gives 600, while -3 in hand gives 0
    // rather than -150.
    item.insert(QStringLiteral("stockValue"), std::max(0.0, quantity) * std::max(0.0, price));
    const QJsonValue minimum = item.value(QStringLiteral("minStock"));
    // Without a numeric minimum the item is not low, but a minimum of 0 is a real one: it marks
    // the item low once its stock is 0 or less.
    item.insert(QStringLiteral("lowStock"), minimum.isDouble() && quantity <= minimum.toDouble());
}

bool isMainStore(const QString &godownId)
{
    return godownId.isEmpty() || godownId == QLatin1String("main");
}

double storeHolding(Store &store, const QString &firmId, const QString &itemId, const QString &godownId)
{
    for (const QJsonObject &row : store.records(firmId, kGodownStock)) {
        if (row.value(QStringLiteral("itemId")).toString() == itemId
            && row.value(QStringLiteral("godownId")).toString() == godownId)
            return row.value(QStringLiteral("quantity")).toDouble();
    }
    return 0;
}

void setStoreHolding(Store &store, const QString &firmId, const QString &itemId, const QString &godownId,
                     double quantity)
{
    // Each row is taken by value so that the match can be changed and written back whole, keeping
    // its id and other fields.
    for (QJsonObject row : store.records(firmId, kGodownStock)) {
        if (row.value(QStringLiteral("itemId")).toString() == itemId
            && row.value(QStringLiteral("godownId")).toString() == godownId) {
            // `quantity` is the new holding, not a change to it. The tolerance catches what
            // floating-point sums leave behind: 0.1 + 0.2 - 0.3 comes to about 5.6e-17, which
            // counts as nothing.
            if (std::abs(quantity) < 1e-9) {
                store.deleteRecord(firmId, kGodownStock, row.value(QStringLiteral("id")).toString());
            } else {
                row.insert(QStringLiteral("quantity"), quantity);
                store.updateRecord(firmId, kGodownStock, row);
            }
            return;
        }
    }
    // Reached only when no row matched, so setting an absent holding to zero writes nothing.
    if (std::abs(quantity) >= 1e-9)
        store.insertRecord(firmId, kGodownStock,
                           QJsonObject {{QStringLiteral("id"), Store::newId()},
                                        {QStringLiteral("itemId"), itemId},
                                        {QStringLiteral("godownId"), godownId},
                                        {QStringLiteral("quantity"), quantity}});
}

} // namespace orvane::devserver

namespace orvane::devserver {

namespace {

const QString kBatches = QStringLiteral("item-batches");
const QString kSerials = QStringLiteral("item-serials");
const char *const kBatchFigures[] = {"expiryDate", "mfgDate", "mrp"};

std::optional<QJsonObject> batchRow(Store &store, const QString &firmId, const QString &itemId,
                                    const QString &batchNo, const QString &storeKey)
{
    // A row without a "godownId" counts as the main store's. An empty `storeKey` does not match
    // such a row, so callers must pass "main" for the main store.
    for (const QJsonObject &row : store.records(firmId, kBatches)) {
        if (row.value(QStringLiteral("itemId")).toString() == itemId
            && row.value(QStringLiteral("batchNo")).toString() == batchNo
            && row.value(QStringLiteral("godownId")).toString(QStringLiteral("main")) == storeKey)
            return row;
    }
    return std::nullopt;
}

std::optional<QJsonObject> serialRow(Store &store, const QString &firmId, const QString &itemId,
                                     const QString &serialNo)
{
    for (const QJsonObject &row : store.records(firmId, kSerials)) {
        if (row.value(QStringLiteral("itemId")).toString() == itemId
            && row.value(QStringLiteral("serialNo")).toString() == serialNo)
            return row;
    }
    return std::nullopt;
}

} // namespace

QJsonObject addToBatch(Store &store, const QString &firmId, const QString &itemId, const QString &batchNo,
                       const QString &storeKey, double quantity, const QJsonObject &details)
{
    auto row = batchRow(store, firmId, itemId, batchNo, storeKey);
    QJsonObject had;
    if (row) {
        // The figures are copied before the row is changed or deleted, so the caller gets them
        // even when this call removes the batch.
        for (const char *key : kBatchFigures) {
            if (row->contains(QLatin1String(key)))
                had.insert(QLatin1String(key), row->value(QLatin1String(key)));
        }
        // There is no floor: a batch of 5 moved by -5 is deleted, but moved by -8 it stays with
        // -3. `details` is not used for a batch that already has a row.
        const double left = row->value(QStringLiteral("quantity")).toDouble() + quantity;
        if (std::abs(left) < 1e-9) {
            store.deleteRecord(firmId, kBatches, row->value(QStringLiteral("id")).toString());
        } else {
            row->insert(QStringLiteral("quantity"), left);
            store.updateRecord(firmId, kBatches, *row);
        }
        return had;
    }
    if (std::abs(quantity) < 1e-9)
        return had;
    QJsonObject made {{QStringLiteral("id"), Store::newId()},
                      {QStringLiteral("itemId"), itemId},
                      {QStringLiteral("batchNo"), batchNo},
                      {QStringLiteral("quantity"), quantity},
                      {QStringLiteral("godownId"), storeKey}};
    for (const char *key : kBatchFigures) {
        const QJsonValue value = details.value(QLatin1String(key));
        // Missing and null figures are left out, so a later call does not return them among those
        // the batch had.
        if (!value.isUndefined() && !value.isNull())
            made.insert(QLatin1String(key), value);
    }
    store.insertRecord(firmId, kBatches, made);
    return had;
}

double batchHolding(Store &store, const QString &firmId, const QString &itemId, const QString &batchNo,
                    const QString &storeKey)
{
    const auto row = batchRow(store, firmId, itemId, batchNo, storeKey);
    return row ? row->value(QStringLiteral("quantity")).toDouble() : 0.0;
}

QString serialState(Store &store, const QString &firmId, const QString &itemId, const QString &serialNo)
{
    const auto row = serialRow(store, firmId, itemId, serialNo);
    if (!row)
        return QStringLiteral("absent");
    // A row without "sold" reads as false, and so as in stock.
    return row->value(QStringLiteral("sold")).toBool() ? QStringLiteral("sold") : QStringLiteral("stock");
}

void setSerialState(Store &store, const QString &firmId, const QString &itemId, const QString &serialNo,
                    const QString &state)
{
    auto row = serialRow(store, firmId, itemId, serialNo);
    if (state == QLatin1String("absent")) {
        if (row)
            store.deleteRecord(firmId, kSerials, row->value(QStringLiteral("id")).toString());
        return;
    }
    // Any state other than "absent" and "sold" is stored as in stock.
    const bool sold = state == QLatin1String("sold");
    if (!row) {
        QJsonObject made {{QStringLiteral("id"), Store::newId()},
                          {QStringLiteral("itemId"), itemId},
                          {QStringLiteral("serialNo"), serialNo}};
        if (sold)
            made.insert(QStringLiteral("sold"), true);
        store.insertRecord(firmId, kSerials, made);
        return;
    }
    // In stock is written as the lack of the key, the same form a newly made row has.
    if (sold)
        row->insert(QStringLiteral("sold"), true);
    else
        row->remove(QStringLiteral("sold"));
    store.updateRecord(firmId, kSerials, *row);
}

} // namespace orvane::devserver
