/*
 * Lists the ledger account types and turns a type or a balance into the text shown for it.
 */
#include "features/accounting/ledger_account_types.h"

#include "shared/format.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

const QList<std::pair<QString, QString>> &ledgerAccountTypes()
{
    static const QList<std::pair<QString, QString>> types {
        {u"asset"_s, u"Asset"_s},     {u"liability"_s, u"Liability"_s},     {u"income"_s, u"Income"_s},
        {u"expense"_s, u"Expense"_s}, {u"equity"_s, u"Equity / Capital"_s},
    };
    return types;
}

QString ledgerTypeLabel(const QString &type)
{
    for (const auto &[value, label] : ledgerAccountTypes()) {
        if (value == type)
            return label;
    }
    return type;
}

QString ledgerBalanceText(double balance)
{
    // Zero is taken first, or the sign test below would mark it Cr. For example, -250 becomes
    // money(250) followed by " Cr".
    if (balance == 0)
        return money(0.0);
    return money(std::abs(balance)) + (balance > 0 ? u" Dr"_s : u" Cr"_s);
}

} // namespace orvane
