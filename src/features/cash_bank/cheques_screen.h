#pragma once

#include "features/cash_bank/cash_bank_deps.h"
#include "shared/bound_holder.h"

#include <QWidget>

namespace orvane {

class ChequesCubit;
class MoneyListPage;
struct MoneyListState;
struct MoneyTxn;

// "/cheques": the cheques received and given; an open one is deposited or withdrawn, a closed one re-opened.
class ChequesScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ChequesScreen(CashBankDeps deps, QWidget *parent = nullptr);
    ~ChequesScreen() override;

    ChequesCubit &holder() const { return *m_cubit; }
    MoneyListPage *page() const { return m_page; }

    // The status cell of a row: "Open" or "Closed", then "Deposit", "Withdraw" or "Re-open".
    QWidget *statusCell(const MoneyTxn &txn);
    // Deposit or Withdraw: the deposit dialog, or the notice when the firm has no bank account.
    void depositOrWithdraw(const MoneyTxn &txn);
    void reopen(const MoneyTxn &txn);

private:
    CashBankDeps m_deps;
    BoundHolder<ChequesCubit> m_cubit;
    MoneyListPage *m_page;
};

} // namespace orvane
