#pragma once

#include "data/models/bank_account.h"
#include "data/models/money_txn.h"

#include <QList>
#include <QString>

class QDialog;
class QWidget;

namespace orvane {

class CashBankRepository;

// "Deposit Cheque" for a cheque received (amount 0 or above), "Withdraw Cheque" for one given.
QString chequeDialogTitle(const MoneyTxn &cheque);
// The line naming the cheque: type · name · amount.
QString chequeLine(const MoneyTxn &cheque);

// Deposits (or withdraws) one open cheque into the chosen account; the only account is chosen at first.
QDialog *showChequeDepositDialog(QWidget *context, CashBankRepository &repository, const MoneyTxn &cheque,
                                 const QList<BankAccount> &accounts);

} // namespace orvane
