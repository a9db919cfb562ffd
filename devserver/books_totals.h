#pragma once

#include <QList>
#include <QString>

namespace orvane::devserver {

class Store;

// What the documents paid whole in one mode other than a cheque (or not paid with at all) post to each
// account of the books, by day, kept by the database on every write of a document: the statements of the
// books read a row per account and day instead of every document. The documents paid in parts or by cheque
// are read one by one (moneyApart), as their money moves on days of its own.
//
// Made, and filled from the records, when the database lacks them or holds an older layout, or on `refill`.
void keepBooksTotals(Store &store, bool refill);

// The condition, on the record in `row`, of a document whose money is read one by one.
QString moneyApart(const QString &row);

// One account's postings in paise (a debit above zero), before `from` and from `from` to `to`.
struct BooksTotal
{
    QString account;
    qint64 before = 0;
    qint64 within = 0;
};
// Every account the firm's documents posted to, those dated after `to` at zero.
QList<BooksTotal> booksTotals(Store &store, const QString &firmId, const QString &from, const QString &to);

} // namespace orvane::devserver
