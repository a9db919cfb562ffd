#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace orvane {

// The kinds of ledger account a firm keeps, in the order they are offered, each as its wire value and its
// label: asset, liability and equity accounts belong to the balance sheet, income and expense accounts to
// profit and loss.
const QList<std::pair<QString, QString>> &ledgerAccountTypes();

// The label of a ledger account type; a type this program does not know is shown as it stands.
QString ledgerTypeLabel(const QString &type);

// A ledger balance as the accounts list shows it: money(0) for 0, otherwise the amount without its sign
// followed by " Dr" (positive, a debit balance) or " Cr" (negative, a credit balance).
QString ledgerBalanceText(double balance);

} // namespace orvane
