#pragma once

#include "core/state/bloc.h"
#include "features/cash_bank/bank_accounts_state.h"

#include <QMetaObject>

#include <QCoroTask>

#include <functional>

namespace orvane {

class CashBankRepository;
class ChangeBus;

// The bank accounts screen's holder. Reloads on every accounts notice; an answer (or failure) of the
// transactions of an account that is no longer chosen is dropped.
class BankAccountsBloc : public Bloc<BankAccountsEvent, BankAccountsState>
{
    Q_OBJECT

public:
    BankAccountsBloc(CashBankRepository &repository, ChangeBus &bus);

protected:
    void dispatch(BankAccountsEvent event) override;
    void onClose() override;

private:
    QCoro::Task<> load();
    QCoro::Task<> loadTxns();
    QCoro::Task<> guard(std::function<QCoro::Task<>()> action);
    void fail(const QString &message);

    CashBankRepository *m_repository;
    QMetaObject::Connection m_subscription;
};

} // namespace orvane
