#pragma once

#include "data/models/money_txn.h"
#include "features/cash_bank/money_txn_links.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

namespace orvane {

// True unless the row is a fund adjustment or an opening balance, which open nothing.
bool canOpenMoneyTxn(const MoneyTxn &txn);

// Where a document's or an expense's row leads ("/sale-invoices/<id>/edit"), or the empty text for a row
// that opens no page.
QString moneyTxnLocation(const MoneyTxn &txn);

// Opens the record behind the row: a document or an expense on top of the current page, a payment (fetched
// first) in the payment dialog. When `context` is gone by the time the payment arrives, nothing opens and
// no notice shows; a failed fetch shows its message over `context`.
QCoro::Task<> openMoneyTxn(QPointer<QWidget> context, MoneyTxn txn, MoneyTxnLinks links);

// Asks "Delete entry" for an adjustment row; `onConfirmed` runs only when the user presses Delete.
void confirmDeleteAdjustment(QWidget *context, const MoneyTxn &txn, std::function<void()> onConfirmed);
QString deleteAdjustmentQuestion(const MoneyTxn &txn);

} // namespace orvane
