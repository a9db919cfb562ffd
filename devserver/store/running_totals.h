#pragma once

// The running totals: tables the database keeps itself, by triggers on every write of a record, so that the
// summaries, the statements of the books and a party's transactions read a few rows however many records
// there are. Every kind of them is in one list (running_totals.cpp), made, filled from the records and kept
// from there.

#include <QList>
#include <QString>
#include <QStringList>

namespace orvane::devserver {

class Store;

// Makes the running totals, fills them from the records and sets the triggers that keep them, when the
// database lacks a part of them or holds them in another layout (a database of an older build), or on
// `refill` (the records were indexed afresh). Otherwise leaves them as they are.
void keepRunningTotals(Store &store, bool refill);

// Takes the firm's rows out of every running total, once its records are gone.
void forgetRunningTotals(Store &store, const QString &firmId);

// The tables the running totals are kept in, in the order of their kinds.
QStringList runningTotalTables();

// The condition, on the record in `row`, of a document whose money is read one by one: paid in parts, or
// with a cheque received. The books' totals leave these out, as their money moves on days of its own.
QString moneyApart(const QString &row);

} // namespace orvane::devserver
