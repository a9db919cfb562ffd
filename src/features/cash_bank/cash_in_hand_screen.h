/*
 * Declares a page widget around a bound cubit, whose states reach the private render. The label,
 * the button and the list page are set in the constructor and belong to Qt's parent tree, so the
 * accessors lend pointers that are valid only while the screen lives.
 */
#pragma once

#include "features/cash_bank/cash_bank_deps.h"
#include "shared/bound_holder.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace orvane {

class CashCubit;
class MoneyListPage;
struct MoneyListState;
struct MoneyTxn;

// "/cash-in-hand": the firm's cash balance and every movement of cash, with "Adjust Cash".
class CashInHandScreen : public QWidget
{
    Q_OBJECT

public:
    explicit CashInHandScreen(CashBankDeps deps, QWidget *parent = nullptr);
    ~CashInHandScreen() override;

    CashCubit &holder() const { return *m_cubit; }
    QLabel *balanceLabel() const { return m_balance; }
    QPushButton *adjustButton() const { return m_adjust; }
    MoneyListPage *page() const { return m_page; }

    void adjustCash();
    void deleteAdjustment(const MoneyTxn &txn);

private:
    void render(const MoneyListState &state);

    // Must stay above m_cubit, which is built from the repository and bus held here.
    CashBankDeps m_deps;
    BoundHolder<CashCubit> m_cubit;
    QLabel *m_balance;
    QPushButton *m_adjust;
    MoneyListPage *m_page;
};

} // namespace orvane
