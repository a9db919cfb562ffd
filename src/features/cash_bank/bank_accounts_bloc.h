#pragma once

#include "core/master_detail_bloc.h"
#include "features/cash_bank/bank_accounts_state.h"

namespace orvane {

class CashBankRepository;

// The bank accounts screen's holder. Reloads on every accounts notice; an answer (or failure) of the
// transactions of an account that is no longer chosen is dropped.
class BankAccountsBloc : public MasterDetailBloc<BankAccountsEvent, BankAccountsState, BankAccount, MoneyTxn>
{
    Q_OBJECT

public:
    BankAccountsBloc(CashBankRepository &repository, ChangeBus &bus);

protected:
    void dispatch(BankAccountsEvent event) override;
    QCoro::Task<QList<BankAccount>> fetchList() override;
    QCoro::Task<QList<MoneyTxn>> fetchRows(QString id) override;

private:
    CashBankRepository *m_repository;
};

} // namespace orvane
