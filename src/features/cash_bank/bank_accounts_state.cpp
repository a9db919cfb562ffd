#include "features/cash_bank/bank_accounts_state.h"

namespace orvane {

const BankAccount *BankAccountsState::selected() const
{
    if (!selectedId)
        return nullptr;
    for (const BankAccount &account : accounts) {
        if (account.id == *selectedId)
            return &account;
    }
    return nullptr;
}

QList<BankAccount> BankAccountsState::visible() const
{
    const QString query = search.trimmed().toLower();
    if (query.isEmpty())
        return accounts;
    QList<BankAccount> shown;
    for (const BankAccount &account : accounts) {
        if (account.name.toLower().contains(query))
            shown << account;
    }
    return shown;
}

} // namespace orvane
