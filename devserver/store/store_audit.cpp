// The audit log.
#include "store/sql_binding.h"
#include "store/store.h"

#include <QDateTime>

namespace orvane::devserver {

// Writes audit entries and reads them back as JSON, newest first. An entry is stamped with the
// current UTC time, and an empty firm id, firm name or target is stored as NULL. Reading turns
// those NULLs into JSON nulls, while the details go in as JSON text and come out as an object.
void Store::audit(const QString &actor, const QString &action, const QString &firmId, const QString &firmName,
                  const QString &target, const QJsonObject &details)
{
    runKept(
        QStringLiteral("INSERT INTO audit (at, actor, action, firm_id, firm_name, target, details) VALUES "
                       "(?, ?, ?, ?, ?, ?, ?)"),
        {QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), actor, action,
         firmId.isEmpty() ? QVariant() : QVariant(firmId),
         firmName.isEmpty() ? QVariant() : QVariant(firmName),
         target.isEmpty() ? QVariant() : QVariant(target), storage::toText(details)});
}

QJsonArray Store::auditEntries(const QString &firmId, int limit)
{
    // The numbered reads below follow this column order, so a column added in the middle shifts
    // them.
    const QString columns =
        QStringLiteral("SELECT seq, at, actor, action, firm_id, firm_name, target, details FROM audit ");
    // An empty firm id lists the whole log. With one given, entries of no firm drop out, as their
    // NULL firm_id equals nothing.
    QSqlQuery query = firmId.isEmpty()
        ? exec(columns + QStringLiteral("ORDER BY seq DESC LIMIT ?"), {limit})
        : exec(columns + QStringLiteral("WHERE firm_id = ? ORDER BY seq DESC LIMIT ?"), {firmId, limit});
    QJsonArray result;
    const auto textOrNull = [&query](int column) {
        return query.value(column).isNull() ? QJsonValue() : QJsonValue(query.value(column).toString());
    };
    while (query.next()) {
        // The row number goes out as text because a JSON number read as a double is exact only up
        // to 2^53.
        result.append(
            QJsonObject {{QStringLiteral("id"), QString::number(query.value(0).toLongLong())},
                         {QStringLiteral("at"), query.value(1).toString()},
                         {QStringLiteral("actor"), query.value(2).toString()},
                         {QStringLiteral("action"), query.value(3).toString()},
                         {QStringLiteral("firmId"), textOrNull(4)},
                         {QStringLiteral("firmName"), textOrNull(5)},
                         {QStringLiteral("target"), textOrNull(6)},
                         {QStringLiteral("details"), storage::toObject(query.value(7).toString())}});
    }
    return result;
}

} // namespace orvane::devserver
