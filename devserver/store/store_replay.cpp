// Answers kept under their idempotency keys, so that a request sent again is answered as before.
#include "store/store.h"

#include <QDateTime>

namespace orvane::devserver {

// Keeps one answer for each firm and key: remember writes the row, and remembered reads it back or
// gives nullopt when there is none. The user and digest are returned with the answer but not
// compared here.
std::optional<Store::Remembered> Store::remembered(const QString &firmId, const QByteArray &key)
{
    std::optional<Remembered> remembered;
    runKept(QStringLiteral(
                "SELECT status, answer, user_id, digest FROM idempotency WHERE firm_id = ? AND key = ?"),
            {firmId, key}, [&remembered](QSqlQuery &query) {
                // A row made before user_id and digest were added holds NULL there, so both come
                // back empty.
                if (query.next())
                    remembered = Remembered {query.value(0).toInt(), query.value(1).toByteArray(),
                                             query.value(2).toString(), query.value(3).toByteArray()};
            });
    return remembered;
}

void Store::remember(const QString &firmId, const QByteArray &key, const Remembered &answer)
{
    // A second answer under the same key replaces the whole row.
    runKept(QStringLiteral(
                "INSERT OR REPLACE INTO idempotency (firm_id, key, status, answer, created_at, user_id, "
                "digest) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {firmId, key, answer.status, answer.answer, QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
             answer.userId, answer.digest});
}

} // namespace orvane::devserver
