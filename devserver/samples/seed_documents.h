#pragma once

#include <QJsonObject>
#include <QString>

namespace orvane::devserver {

class Store;

// Stores `record` in the collection under a new id, made now; returns the id.
QString addSeedRecord(Store &store, const QString &firmId, const QString &collection, QJsonObject record);

// What the demo company's documents work with beyond its first items: items at more GST rates, one with
// cess, one kept in batches, one with serial numbers, a party with a credit limit, a second bank account and
// a foreign currency.
void seedDocumentData(Store &store, const QString &firmId, const QString &today);

} // namespace orvane::devserver
