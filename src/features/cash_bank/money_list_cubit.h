#pragma once

#include "core/state/cubit.h"
#include "features/cash_bank/money_list_state.h"

#include <QMetaObject>

#include <QCoroTask>

#include <functional>

namespace orvane {

class CashBankRepository;
class ChangeBus;

// The base of the cash-in-hand and cheques holders: loads through `fetch`, which gives a whole new state,
// reloads on every accounts notice and runs the screen's actions. A closed holder publishes nothing.
class MoneyListCubit : public Cubit<MoneyListState>
{
    Q_OBJECT

public:
    MoneyListCubit(CashBankRepository &repository, ChangeBus &bus);

    QCoro::Task<> load();

protected:
    // The state a successful load publishes; throws what the server call threw.
    virtual QCoro::Task<MoneyListState> fetch() = 0;
    // Awaits the action; a failure becomes the error shown. A success changes nothing here: its accounts
    // notice reloads the list.
    QCoro::Task<> run(std::function<QCoro::Task<>()> action);
    void onClose() override;

    CashBankRepository *m_repository;

private:
    QMetaObject::Connection m_subscription;
};

} // namespace orvane
