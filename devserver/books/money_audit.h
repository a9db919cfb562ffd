#pragma once

#include "store/caller.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane::devserver {

struct CollectionDef;
class Store;

// A money entry that was deleted, as the firm's audit log names it: what kind it was ("sale", "payment_in",
// "journal", "expense", "adjustment_cash_add", "cheque_deposit", "loan_payment", ...), its number, amount,
// date and party when it has them, and its id.
struct DeletedEntry
{
    QString kind;
    QJsonValue number;
    double total = 0;
    QJsonValue date;
    QJsonValue partyName;
    QJsonValue id;
};

// The entry a deleted record of `def`'s collection was; none for a collection that holds no money entries.
std::optional<DeletedEntry> deletedEntryOf(const CollectionDef &def, const QJsonObject &deleted);

// Notes in the firm's audit log that `caller` deleted `entry`.
void auditDeletion(Store &store, const Caller &caller, const DeletedEntry &entry);

} // namespace orvane::devserver
