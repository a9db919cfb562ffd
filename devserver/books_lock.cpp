#include "books_lock.h"

#include "http_types.h"
#include "store.h"

#include <QDate>

namespace orvane::devserver {

void requireBooksOpen(Store &store, const QString &firmId, const QString &date)
{
    if (date.isEmpty())
        return;
    const auto firm = store.firm(firmId);
    if (!firm)
        return;
    const QString lock = firm->value(QStringLiteral("booksLockDate")).toString();
    // Dates are stored as yyyy-MM-dd, so text order is date order; a time after the date changes nothing.
    if (lock.isEmpty() || date.left(10) > lock)
        return;
    throw HttpError(
        400,
        QStringLiteral("The books are closed up to %1. Re-open them under Close Financial Year to "
                       "change anything dated on or before it.")
            .arg(QDate::fromString(lock, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"))),
        QStringLiteral("books_closed"));
}

} // namespace orvane::devserver
