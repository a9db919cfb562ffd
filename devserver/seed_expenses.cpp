/*
 * Fills in the expense categories and a single priced expense item of a company, each stored
 * through the local helper.
 */
#include "seed_expenses.h"

#include "store.h"

#include <QDateTime>
#include <QJsonObject>

namespace orvane::devserver {

namespace {

// Returns nothing, as no record here refers to another by id. The id and time go into the helper's
// own copy.
void added(Store &store, const QString &firmId, const QString &collection, QJsonObject record)
{
    record.insert(QStringLiteral("id"), Store::newId());
    record.insert(QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    store.insertRecord(firmId, collection, record);
}

} // namespace

void seedExpenses(Store &store, const QString &firmId)
{
    for (const char *name : {"Rent", "Electricity"})
        added(store, firmId, QStringLiteral("expense-categories"),
              QJsonObject {{QStringLiteral("name"), QString::fromLatin1(name)}});
    // No tax rate is chosen for the item: gstRate is null, which is not the same as a rate of 0.
    added(store, firmId, QStringLiteral("expense-items"),
          QJsonObject {{QStringLiteral("name"), QStringLiteral("Tea")},
                       {QStringLiteral("price"), 10},
                       {QStringLiteral("hsnCode"), QString()},
                       {QStringLiteral("gstRate"), QJsonValue::Null}});
}

} // namespace orvane::devserver
