#pragma once

#include <QString>

namespace orvane::devserver {

class Store;

// Refuses (400, "books_closed") a write of a record dated `date` (yyyy-MM-dd) on or before the date up to
// which the firm's books are closed. An empty date, or books that are open, pass.
void requireBooksOpen(Store &store, const QString &firmId, const QString &date);

} // namespace orvane::devserver
