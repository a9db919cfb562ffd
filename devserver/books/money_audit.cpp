/*
 * Turns a deleted money record into one line of the firm's audit log. deletedEntryOf maps the
 * differing fields of six collections onto a single DeletedEntry, and auditDeletion writes that
 * entry to the store with the caller who deleted it. The two share no state: the entry is the only
 * thing passed between them, so it can be taken from the record's JSON before or after the record
 * itself goes.
 */
#include "books/money_audit.h"

#include "store/collection_defs.h"
#include "store/firms.h"
#include "store/own_text.h"
#include "store/store.h"

#include "data/models/money.h"

namespace orvane::devserver {

// Reads from the JSON alone and never asks the store. An absent amount reads as 0, and an absent
// number, date or party stays an undefined value.
std::optional<DeletedEntry> deletedEntryOf(const CollectionDef &def, const QJsonObject &deleted)
{
    DeletedEntry entry;
    entry.number = deleted.value(s("number"));
    entry.date = deleted.value(def.dateKey);
    entry.partyName = deleted.value(s("partyName"));
    entry.id = deleted.value(s("id"));
    const QString &name = def.name;
    if (name == QLatin1String("invoices")) {
        entry.kind = deleted.value(s("type")).toString();
        entry.total = deleted.value(s("total")).toDouble();
    } else if (name == QLatin1String("payments")) {
        // The prefix keeps kinds apart across collections: a payment of type "in" becomes
        // "payment_in".
        entry.kind = s("payment_") + deleted.value(s("type")).toString();
        entry.total = deleted.value(s("amount")).toDouble();
    } else if (name == QLatin1String("journals")) {
        entry.kind = s("journal");
        entry.total = deleted.value(s("amount")).toDouble();
    } else if (name == QLatin1String("expenses")) {
        entry.kind = s("expense");
        entry.total = deleted.value(s("total")).toDouble();
    } else if (name == QLatin1String("fund-adjustments")) {
        entry.kind = s("adjustment_") + deleted.value(s("kind")).toString();
        entry.total = deleted.value(s("amount")).toDouble();
    } else if (name == QLatin1String("loan-transactions")) {
        entry.kind = s("loan_") + deleted.value(s("kind")).toString();
        // A loan entry has no single amount field here, so its total is both parts together:
        // principal 1000 and interest 50.25 give 1050.25.
        entry.total =
            roundMoney(deleted.value(s("principal")).toDouble() + deleted.value(s("interest")).toDouble());
    } else {
        return std::nullopt;
    }
    return entry;
}

void auditDeletion(Store &store, const Caller &caller, const DeletedEntry &entry)
{
    // A firm that cannot be found gives an empty name, and the deletion is still logged.
    const QJsonObject firm = Firms(store).firm(caller.firmId).value_or(QJsonObject());
    store.audit(caller.email, s("document.deleted"), caller.firmId, firm.value(s("name")).toString(),
                entry.number.toString(),
                QJsonObject {{s("kind"), entry.kind},
                             {s("number"), entry.number},
                             {s("total"), entry.total},
                             {s("date"), entry.date},
                             {s("partyName"), entry.partyName},
                             {s("documentId"), entry.id},
                             {s("userId"), caller.userId},
                             {s("role"), caller.role}});
}

} // namespace orvane::devserver
