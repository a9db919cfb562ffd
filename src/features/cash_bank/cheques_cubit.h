#pragma once

#include "features/cash_bank/money_list_cubit.h"

namespace orvane {

// The cheques received and given, with the bank accounts to deposit them into.
class ChequesCubit : public MoneyListCubit
{
    Q_OBJECT

public:
    using MoneyListCubit::MoneyListCubit;

    QCoro::Task<> reopen(MoneyTxn cheque);

protected:
    // Asks for the cheques and the accounts at once; a failure of either is reported with its own error.
    QCoro::Task<MoneyListState> fetch() override;
};

} // namespace orvane
