/*
 * Stores two expense categories and one expense item for a company through addSeedRecord, which
 * adds the ids and creation times.
 */
#include "samples/seed_expenses.h"

#include "samples/seed_documents.h"
#include "store/store.h"

#include <QDateTime>
#include <QJsonObject>

namespace orvane::devserver {

void seedExpenses(Store &store, const QString &firmId)
{
    for (const char *name : {"Rent", "Electricity"})
        addSeedRecord(store, firmId, QStringLiteral("expense-categories"),
                      QJsonObject {{QStringLiteral("name"), QString::fromLatin1(name)}});
    // The empty hsnCode and the null gstRate are stored as keys without a value; a null rate stays
    // distinct from a rate of 0.
    addSeedRecord(store, firmId, QStringLiteral("expense-items"),
                  QJsonObject {{QStringLiteral("name"), QStringLiteral("Tea")},
                               {QStringLiteral("price"), 10},
                               {QStringLiteral("hsnCode"), QString()},
                               {QStringLiteral("gstRate"), QJsonValue::Null}});
}

} // namespace orvane::devserver
