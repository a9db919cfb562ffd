#pragma once

#include <QJsonObject>
#include <QString>

namespace orvane::devserver {

class Store;

// Brings an item's stored stock figures up to date with its stock quantity: "stockValue" (the quantity in
// hand at the purchase price, or the opening price when there is none; nothing for stock below 0) and
// "lowStock" (at or below a set minimum). Every path that moves an item's stock calls it before storing.
void refreshStockFigures(QJsonObject &item);

// Whether `godownId` names the main store: nothing, or its name on the wire ("main").
bool isMainStore(const QString &godownId);

// What a named store holds of an item ("godown-stock" rows; the main store keeps none: its share is the
// item's stock less what the named stores hold).
double storeHolding(Store &store, const QString &firmId, const QString &itemId, const QString &godownId);
// Sets what a named store holds of an item; a quantity of 0 leaves no row.
void setStoreHolding(Store &store, const QString &firmId, const QString &itemId, const QString &godownId,
                     double quantity);

} // namespace orvane::devserver

namespace orvane::devserver {

// The batch rows of an item ("item-batches": item, batch number, store as "main" or the godown's id,
// quantity, and the batch's expiry date, make date and MRP). Adds `quantity` (signed) to a batch in a store;
// a batch not yet there is made with the figures of `details`, and one that comes to nothing goes.
// Returns the figures the batch had (empty when it was not there).
QJsonObject addToBatch(Store &store, const QString &firmId, const QString &itemId, const QString &batchNo,
                       const QString &storeKey, double quantity, const QJsonObject &details);
// What a batch holds in a store.
double batchHolding(Store &store, const QString &firmId, const QString &itemId, const QString &batchNo,
                    const QString &storeKey);

// The serial numbers of an item ("item-serials": item, serial number, "sold" once sold). The state of one:
// "absent", "stock" or "sold"; setting "absent" removes it.
QString serialState(Store &store, const QString &firmId, const QString &itemId, const QString &serialNo);
void setSerialState(Store &store, const QString &firmId, const QString &itemId, const QString &serialNo,
                    const QString &state);

} // namespace orvane::devserver
