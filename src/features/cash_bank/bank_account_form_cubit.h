#pragma once

#include "core/state/cubit.h"
#include "data/models/bank_account.h"
#include "features/cash_bank/bank_account_body.h"
#include "features/cash_bank/bank_account_form_state.h"

#include <QCoroTask>

#include <optional>

namespace orvane {

class CashBankRepository;

// Adds a bank account (none given) or edits one.
class BankAccountFormCubit : public Cubit<BankAccountFormState>
{
    Q_OBJECT

public:
    BankAccountFormCubit(CashBankRepository &repository, std::optional<BankAccount> account,
                         QString today = {});

    const std::optional<BankAccount> &account() const { return m_account; }

    void showMoreFields();
    void openingDateChanged(const QString &date);
    // Sends the dialog's texts with the chosen "openingDate": posts a new account, patches an edited one.
    // Ignored while a save runs.
    QCoro::Task<> save(BankAccountTexts texts);

private:
    CashBankRepository *m_repository;
    std::optional<BankAccount> m_account;
};

} // namespace orvane
