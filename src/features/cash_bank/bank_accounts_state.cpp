/*
 * The chosen account and the filtered list are worked out afresh on each call, never stored.
 */
#include "features/cash_bank/bank_accounts_state.h"

#include "core/entry_search.h"

namespace orvane {

const BankAccount *BankAccountsState::selected() const
{
    return entryWithId(accounts, selectedId);
}

QList<BankAccount> BankAccountsState::visible() const
{
    return entriesMatching(accounts, search, &BankAccount::name);
}

} // namespace orvane
