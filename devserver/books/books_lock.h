#pragma once

#include <QString>

namespace orvane::devserver {

class Store;

// Refuses (400, "books_closed") a write of a record dated `date` (yyyy-MM-dd) on or before the date up to
// which the firm's books are closed. An empty date, or books that are open, pass.
void requireBooksOpen(Store &store, const QString &firmId, const QString &date);

// The date (yyyy-MM-dd) up to which the firm's books are closed; empty while they are open.
QString booksLockDate(Store &store, const QString &firmId);
// Whether a record dated `date` lies in books closed up to `lock`. An empty date or lock is never closed.
bool closedOn(const QString &lock, const QString &date);
// The refusal of a write into books closed up to `lock`.
[[noreturn]] void throwBooksClosed(const QString &lock);

} // namespace orvane::devserver
