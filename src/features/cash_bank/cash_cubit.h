#pragma once

#include "features/cash_bank/money_list_cubit.h"

namespace orvane {

// Cash in hand: the balance and every movement of cash.
class CashCubit : public MoneyListCubit
{
    Q_OBJECT

public:
    using MoneyListCubit::MoneyListCubit;

    QCoro::Task<> deleteAdjustment(QString id);

protected:
    QCoro::Task<MoneyListState> fetch() override;
};

} // namespace orvane
