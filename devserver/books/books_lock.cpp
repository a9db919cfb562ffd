/*
 * Guards closed books: the lock date is read from the firm's record, compared with a record's
 * date, and a write on or before it is refused by throwing BooksRefusal.
 */
#include "books/books_lock.h"

#include "books/books_refusal.h"
#include "store/firms.h"
#include "store/store.h"

#include <QDate>

namespace orvane::devserver {

// An unknown firm and one without a lock date both read as open.
QString booksLockDate(Store &store, const QString &firmId)
{
    const auto firm = Firms(store).firm(firmId);
    return firm ? firm->value(QStringLiteral("booksLockDate")).toString() : QString();
}

// With lock "2024-03-31", "2024-03-31T18:30" is closed and "2024-04-01" is open.
bool closedOn(const QString &lock, const QString &date)
{
    // Dates are stored as yyyy-MM-dd, so text order is date order; a time after the date changes nothing.
    return !lock.isEmpty() && !date.isEmpty() && date.left(10) <= lock;
}

void throwBooksClosed(const QString &lock)
{
    throw BooksRefusal(
        BooksRefusal::Reason::BooksClosed,
        QStringLiteral("The books are closed up to %1. Re-open them under Close Financial Year to "
                       "change anything dated on or before it.")
            .arg(QDate::fromString(lock, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"))));
}

// An undated record passes before the firm is even read.
void requireBooksOpen(Store &store, const QString &firmId, const QString &date)
{
    if (date.isEmpty())
        return;
    const QString lock = booksLockDate(store, firmId);
    if (closedOn(lock, date))
        throwBooksClosed(lock);
}

} // namespace orvane::devserver
